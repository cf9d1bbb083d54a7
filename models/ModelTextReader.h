#pragma once

#include "ModelWeights.h"

#include <cstddef>

/** Reads a model text straight into weights, without building a document, when the text has the
    plain form: valid JSON whose strings hold printable ASCII without escapes, with no member
    named twice where the reading looks, an integer input size and, if that names a network,
    every tensor it needs as arrays of numbers (rows of equal length) at least of its shape.
    The compiled-in texts have it.

    Returns false for any other text, every faulty one included, and then leaves weights as they
    were: such a text is for the JSON reader's document to read or to reject. For every text it
    reads, the weights are those that the document gives, bit for bit.
*/
bool readModelTextDirectly (const char* text, size_t size, ModelWeights& weights);
