#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora from corpus/state/default-state (a state as the plug-in saves it).

The seeds are the plug-in's own files, small variations of them, and the damaged files that once
broke it. Run from anywhere; the files are rewritten in place, so the corpus stays reproducible.
"""

import json
import math
import pathlib
import random
import struct

here = pathlib.Path(__file__).resolve().parent
corpus = here / "corpus"


# The framework's binary tree format: a type name, properties (name, size, marked value), children.
def compressed_int(value):
    magnitude = -value if value < 0 else value
    data = []
    while magnitude > 0:
        data.append(magnitude & 0xFF)
        magnitude >>= 8
    return bytes([len(data) | (0x80 if value < 0 else 0)] + data)


def read_compressed_int(blob, i):
    count = blob[i] & 0x7F
    negative = blob[i] & 0x80
    value = int.from_bytes(blob[i + 1 : i + 1 + count], "little")
    return (-value if negative else value), i + 1 + count


def read_string(blob, i):
    end = blob.index(0, i)
    return blob[i:end], end + 1


def read_tree(blob, i=0):
    kind, i = read_string(blob, i)
    count, i = read_compressed_int(blob, i)
    properties = []
    for _ in range(count):
        name, i = read_string(blob, i)
        size, i = read_compressed_int(blob, i)
        properties.append([name, blob[i : i + size]])
        i += size
    count, i = read_compressed_int(blob, i)
    children = []
    for _ in range(count):
        child, i = read_tree(blob, i)
        children.append(child)
    return [kind, properties, children], i


def write_tree(tree):
    kind, properties, children = tree
    out = kind + b"\0" + compressed_int(len(properties))
    for name, value in properties:
        out += name + b"\0" + compressed_int(len(value)) + value
    out += compressed_int(len(children))
    for child in children:
        out += write_tree(child)
    return out


def double(x):
    return b"\x04" + struct.pack("<d", x)


def text(s):
    return b"\x05" + s + b"\0"


def binary(data):
    return b"\x08" + data


def param(identifier, value):
    return [b"PARAM", [[b"id", text(identifier)], [b"value", double(value)]], []]


def copy(node):
    return node if isinstance(node, bytes) else [copy(n) for n in node]


def with_value(tree, identifier, value):
    tree = copy(tree)
    for child in tree[2]:
        if dict(child[1]).get(b"id") == text(identifier):
            child[1] = [[n, double(value) if n == b"value" else v] for n, v in child[1]]
    return tree


def write(folder, name, data):
    path = corpus / folder / name
    path.write_bytes(data)


def state_seeds():
    default_blob = (corpus / "state" / "default-state").read_bytes()
    default, _ = read_tree(default_blob)
    seeds = {}

    # Everyday states: knobs and switches moved, another type chosen, limits and beyond.
    moved = with_value(default, b"driveKnob", 1.5)
    moved = with_value(moved, b"outtrimKnob", 6.0)
    moved = with_value(moved, b"typeAbutton", 0.0)
    moved = with_value(moved, b"typeCbutton", 1.0)
    seeds["moved-knobs-type-c"] = write_tree(moved)
    extremes = default
    for identifier, value in [(b"MFKnob", 1e308), (b"LFKnob", -math.inf), (b"reduxKnob", math.inf), (b"driveKnob", -0.0)]:
        extremes = with_value(extremes, identifier, value)
    seeds["values-out-of-range"] = write_tree(extremes)
    seeds["cut-short"] = default_blob[: len(default_blob) // 2]
    seeds["missing-parameters"] = write_tree([default[0], default[1], default[2][:5]])

    # A parameter child followed by another child of the same id with a NaN value: the framework
    # binds the last one, so the parameter would become NaN.
    shadowed = copy(default)
    shadowed[2].append([b"OTHER", [[b"id", text(b"MFKnob")], [b"value", double(math.nan)]], []])
    seeds["nan-behind-parameter"] = write_tree(shadowed)
    shadowed_drive = copy(default)
    shadowed_drive[2].append(param(b"driveKnob", math.nan))
    seeds["nan-drive-duplicate"] = write_tree(shadowed_drive)

    # A foreign child in front of a saved value.
    foreign = copy(moved)
    foreign[2].insert(0, [b"FOREIGN", [[b"id", text(b"outtrimKnob")]], []])
    seeds["foreign-child-first"] = write_tree(foreign)

    # Names and texts that end inside a UTF-8 sequence.
    broken_name = copy(moved)
    broken_name[1][0][1] = text(b"Default\xe2\x82")
    seeds["preset-name-cut-utf8"] = write_tree(broken_name)
    broken_property = copy(moved)
    broken_property[1].append([b"Name\xc3", text(b"\xf0\x9f\x8e")])
    seeds["property-name-cut-utf8"] = write_tree(broken_property)
    broken_type = copy(moved)
    broken_type[0] = b"KORVALUNE\xe2"
    seeds["type-name-cut-utf8"] = write_tree(broken_type)

    # A child whose id is a NaN double, and a property repeated with empty binary data.
    nan_id = copy(default)
    nan_id[2].append([b"PARAM", [[b"id", double(math.nan)], [b"value", double(1.0)]], []])
    seeds["nan-id"] = write_tree(nan_id)
    empty_binary = copy(default)
    empty_binary[1].append([b"blob", binary(b"")])
    empty_binary[1].append([b"blob", binary(b"")])
    seeds["repeated-empty-binary"] = write_tree(empty_binary)

    # A value whose text has an exponent beyond the int range that the framework reads it with.
    huge_exponent = copy(moved)
    for child in huge_exponent[2]:
        if dict(child[1]).get(b"id") == text(b"HFFreqKnob"):
            child[1] = [[n, text(b"46e0444466666666") if n == b"value" else v] for n, v in child[1]]
    seeds["value-exponent-overflow"] = write_tree(huge_exponent)

    seeds.update(big_state_seeds(default))

    for name, data in seeds.items():
        write("state", name, data)

    # A preset file is a state; the damaged names matter most where the box draws them.
    write("preset", "default-preset", default_blob)
    for name in ["moved-knobs-type-c", "nan-behind-parameter", "preset-name-cut-utf8", "type-name-cut-utf8",
                 "nan-id", "repeated-empty-binary", "value-exponent-overflow", "cut-short",
                 "big-many-children", "big-property-repeated", "big-names-at-limit", "big-preset-name",
                 "big-distinct-properties"]:
        write("preset", name, seeds[name])


def numbered_name(prefix, number):
    digits = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    name = prefix
    while True:
        name += digits[number % 62 : number % 62 + 1]
        number //= 62
        if number == 0:
            return name


def chain(depth, leaves):
    """Trees nested to the depth below the root, the deepest holding the leaves."""
    node = [b"LEVEL", [], leaves]
    for _ in range(depth - 1):
        node = [b"LEVEL", [], [node]]
    return node


def big_state_seeds(default):
    """Large states of one shape each: the shapes whose reading once took time growing with the
    square of their size, and the limits of what the reader takes (256 names besides the state's
    own; 65,536 tree levels, a child of the root counting once, its children twice and so on). About
    64 KB each, so that the fuzzer still runs a few dozen inputs a second, which it grows to a few MB
    by copying parts; the 20,000 properties on one child that once took seconds to read are 117 KB.
    Git stores them compressed to a few KB."""
    seeds = {}

    def with_children(children):
        return write_tree([default[0], default[1], default[2] + children])

    def with_root_properties(properties):
        return write_tree([default[0], default[1] + properties, default[2]])

    seeds["big-many-children"] = with_children([[b"E", [], []]] * 16000)
    seeds["big-parameter-children-one-id"] = with_children(
        [param(b"typeBbutton", float((i + 1) % 2)) for i in range(1601)])
    seeds["big-property-repeated"] = with_children(
        [[b"NOTE", [[b"n", b"\x01" + struct.pack("<i", i % 7)] for i in range(7000)], []]])
    names = [numbered_name(b"p", i) for i in range(250)]
    seeds["big-names-at-limit"] = with_children([[b"NOTE", [[n, b""] for n in names], []]] * 50)
    seeds["big-nested-to-limit"] = with_children([chain(63, [[b"L", [], []]] * 984)])
    seeds["big-list"] = with_root_properties([[b"list", b"\x07" + compressed_int(65000) + b"\x00" * 65000]])
    seeds["big-preset-name"] = write_tree([default[0], [[default[1][0][0], text(b"Warm " * 13000)]] + default[1][1:], default[2]])
    seeds["big-binary"] = with_root_properties([[b"data", binary(bytes(i * 7 % 256 for i in range(65000)))]])
    seeds["big-number-text"] = with_children(
        [[b"PARAM", [[b"id", text(b"typeBbutton")], [b"value", text(b"1." + b"0" * 65000)]], []]])

    # Beyond the limits: refused whole.
    seeds["big-distinct-properties"] = with_children(
        [[b"NOTE", [[numbered_name(b"p", i), b""] for i in range(20000)], []]])
    seeds["big-distinct-types"] = with_children([[numbered_name(b"T", i), [], []] for i in range(5000)])
    seeds["big-nested-beyond-limit"] = with_children([chain(63, [[b"L", [], []]] * 1024)])
    return seeds


def network_seeds():
    rng = random.Random(1)

    def matrix(rows, columns):
        return [[round(rng.uniform(-0.4, 0.4), 2) for _ in range(columns)] for _ in range(rows)]

    def vector(n):
        return [round(rng.uniform(-0.4, 0.4), 2) for _ in range(n)]

    def network(inputs, hidden=40):
        return {
            "model_data": {"model": "SimpleRNN", "input_size": inputs, "skip": 1, "output_size": 1,
                           "unit_type": "LSTM", "num_layers": 1, "hidden_size": hidden, "bias_fl": True},
            "state_dict": {
                "rec.weight_ih_l0": matrix(4 * hidden, inputs),
                "rec.weight_hh_l0": matrix(4 * hidden, hidden),
                "rec.bias_ih_l0": vector(4 * hidden),
                "rec.bias_hh_l0": vector(4 * hidden),
                "lin.weight": matrix(1, hidden),
                "lin.bias": vector(1),
            },
        }

    def dump(value):
        return json.dumps(value, separators=(",", ":")).encode()

    for inputs in (1, 2, 3):
        write("network", "inputs-%d" % inputs, dump(network(inputs)))

    short = network(1)
    short["state_dict"]["rec.weight_hh_l0"] = short["state_dict"]["rec.weight_hh_l0"][:3]
    write("network", "tensor-too-small", dump(short))
    ragged = network(2)
    ragged["state_dict"]["rec.weight_ih_l0"][5] = [0.1]
    write("network", "ragged-rows", dump(ragged))
    wrong_type = network(1)
    wrong_type["state_dict"]["lin.bias"] = "zero"
    write("network", "tensor-of-text", dump(wrong_type))
    write("network", "header-only", dump({"model_data": {"input_size": 2}}))
    write("network", "input-size-seven", dump({"model_data": {"input_size": 7}, "state_dict": {}}))
    write("network", "cut-short", dump(network(3))[:4000])


state_seeds()
network_seeds()
