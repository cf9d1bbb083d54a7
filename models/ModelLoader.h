#pragma once

#include <nlohmann/json.hpp>

#include "ModelWeights.h"

#include <cstddef>
#include <memory>

// Reading model texts into ModelWeights, and placing those into the layers. Reading throws the
// JSON reader's exceptions unchanged, and std::invalid_argument naming the tensor and its shape
// for a tensor smaller than that shape; larger tensors have the excess ignored.

/** Reads one whole model text. A text of the plain form is read directly, without a document
    (readModelTextDirectly); any other, every faulty one included, through the JSON reader's
    document, which alone decides what a text's fault is.
*/
std::unique_ptr<ModelWeights> readModelText (const char* text, size_t size);

/** Reads a parsed model text: the input size at "/model_data/input_size" and then, if it names
    a network, the "state_dict" tensors in reading order.
*/
void readModelDocument (const nlohmann::json& document, ModelWeights& weights);

/** Places the LSTM tensors into the layer's weights and summed biases, translating the text's
    gate blocks (input, forget, candidate, output) into the layer's order (forget, input, output,
    candidate). The states and scratch fields are left alone.
*/
template <int numInputs>
void loadLstmWeights (const ModelWeights& weights, LstmLayer<numInputs>& layer) noexcept;

/** Places the dense tensors into the layer. */
void loadDenseWeights (const ModelWeights& weights, DenseLayer& layer) noexcept;
