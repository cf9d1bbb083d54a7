"""The network module and its model text.

The module is exactly the shape that the plug-in's engine runs: one LSTM layer
of 40 units on one input, a dense layer from 40 values to one output, and the
input added to that output. Its state dict is therefore the six tensors of the
model text, under the same names and in the same order.
"""

import json

import torch

HIDDEN_SIZE = 40

MODEL_DATA = {
    "model": "SimpleRNN",
    "input_size": 1,
    "skip": 1,
    "output_size": 1,
    "unit_type": "LSTM",
    "num_layers": 1,
    "hidden_size": HIDDEN_SIZE,
    "bias_fl": True,
}

TENSOR_NAMES = ("rec.weight_ih_l0", "rec.weight_hh_l0", "rec.bias_ih_l0", "rec.bias_hh_l0",
                "lin.weight", "lin.bias")


class Network(torch.nn.Module):
    def __init__(self):
        super().__init__()
        self.rec = torch.nn.LSTM(1, HIDDEN_SIZE, batch_first=True)
        self.lin = torch.nn.Linear(HIDDEN_SIZE, 1)

    def forward(self, x, state=None):
        """x: (batch, samples, 1). Returns the output of the same shape and the LSTM state."""
        hidden, state = self.rec(x, state)
        return self.lin(hidden) + x, state


def to_text(network):
    """One line: members in table order, ", " and ": " separators, shortest round-trip decimals.

    The float32 weights go out as the doubles they convert to exactly, so the
    engine's double-to-float conversion gets every weight back bit for bit.
    """
    state = network.state_dict()
    assert tuple(state.keys()) == TENSOR_NAMES
    tensors = {name: state[name].detach().to(torch.float32).tolist() for name in TENSOR_NAMES}
    return json.dumps({"model_data": MODEL_DATA, "state_dict": tensors}, allow_nan=False)


def from_text(text):
    document = json.loads(text)
    network = Network()
    network.load_state_dict({name: torch.tensor(document["state_dict"][name], dtype=torch.float32)
                             for name in TENSOR_NAMES})
    return network


def write(network, path):
    path.write_text(to_text(network), encoding="ascii")


def read(path):
    return from_text(path.read_text(encoding="ascii"))


def run(network, x):
    """The network over whole clips from zero state; x: (clips, samples) array-like, returns float32 numpy."""
    with torch.no_grad():
        y, _ = network(torch.as_tensor(x, dtype=torch.float32)[:, :, None])
    return y[:, :, 0].numpy()
