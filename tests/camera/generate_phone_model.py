#!/usr/bin/python3
"""Writes a tiny phone detection model for the camera tests and the frame benchmark.

It finds the brightest object of the searched area, not a phone: pixels above half
brightness count, weighted by how much brighter they are; the box is their centre and the
size of a solid rectangle with the same spread, and the phone score is their mean brightness.
So a white rectangle on a dark frame is found exactly where it is drawn, with a score that
follows its grey level, and a dark frame scores 0.

Inputs and outputs are those the application expects of a real model: image 1 x 3 x S x S
(RGB, 0 to 1), confidence 1 x 2 (background, phone) and coordinates 1 x 4 (centre x, centre y,
width, height as fractions of the searched area, rows from the top).
"""

import argparse
import json

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def build(size):
    xs = (np.arange(size) + 0.5) / size
    x, y = np.meshgrid(xs, xs)
    ones = np.ones_like(x)
    # Sums over the bright pixels: count, x, x squared, y, y squared, and brightness itself.
    moments = np.stack([ones, x, x * x, y, y * y, ones]).astype(np.float32).reshape(6, 1, size, size)
    constant = lambda name, value: numpy_helper.from_array(np.array(value, np.float32), name)
    weights = [
        numpy_helper.from_array(np.full((1, 3, 1, 1), 1.0 / 3.0, np.float32), "gray_weights"),
        numpy_helper.from_array(moments, "moment_weights"),
        constant("half", [0.5]),
        constant("epsilon", [1e-6]),
        constant("one", [1.0]),
        constant("twelve", [12.0]),
        constant("pixel_squared", [1.0 / (size * size)]),
        numpy_helper.from_array(np.array([1, 2], np.int64), "confidence_shape"),
        numpy_helper.from_array(np.array([1, 4], np.int64), "coordinates_shape"),
    ]
    node = helper.make_node
    nodes = [
        node("Conv", ["image", "gray_weights"], ["gray"], kernel_shape=[1, 1]),
        node("Sub", ["gray", "half"], ["above_half"]),
        node("Relu", ["above_half"], ["bright"]),
        node("Mul", ["bright", "gray"], ["weighted"]),
        node("Concat", ["bright", "bright", "bright", "bright", "bright", "weighted"], ["stacked"], axis=1),
        node("Conv", ["stacked", "moment_weights"], ["moments"], kernel_shape=[size, size], group=6),
        node("Split", ["moments"], ["s0", "sx", "sxx", "sy", "syy", "sw"], axis=1),
        node("Add", ["s0", "epsilon"], ["total"]),
        node("Div", ["sx", "total"], ["cx"]),
        node("Div", ["sy", "total"], ["cy"]),
        node("Div", ["sxx", "total"], ["mean_xx"]),
        node("Div", ["syy", "total"], ["mean_yy"]),
        node("Mul", ["cx", "cx"], ["cx_squared"]),
        node("Mul", ["cy", "cy"], ["cy_squared"]),
        node("Sub", ["mean_xx", "cx_squared"], ["raw_var_x"]),
        node("Sub", ["mean_yy", "cy_squared"], ["raw_var_y"]),
        node("Relu", ["raw_var_x"], ["var_x"]),
        node("Relu", ["raw_var_y"], ["var_y"]),
        node("Mul", ["var_x", "twelve"], ["spread_x"]),
        node("Mul", ["var_y", "twelve"], ["spread_y"]),
        node("Add", ["spread_x", "pixel_squared"], ["width_squared"]),
        node("Add", ["spread_y", "pixel_squared"], ["height_squared"]),
        node("Sqrt", ["width_squared"], ["width"]),
        node("Sqrt", ["height_squared"], ["height"]),
        node("Div", ["sw", "total"], ["score"]),
        node("Sub", ["one", "score"], ["background"]),
        node("Concat", ["background", "score"], ["scores"], axis=1),
        node("Reshape", ["scores", "confidence_shape"], ["confidence"]),
        node("Concat", ["cx", "cy", "width", "height"], ["box"], axis=1),
        node("Reshape", ["box", "coordinates_shape"], ["coordinates"]),
    ]
    graph = helper.make_graph(
        nodes, "brightest_object",
        [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, size, size])],
        [helper.make_tensor_value_info("confidence", TensorProto.FLOAT, [1, 2]),
         helper.make_tensor_value_info("coordinates", TensorProto.FLOAT, [1, 4])],
        weights)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    return model


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--size", type=int, default=96)
    parser.add_argument("--labels", default='["background", "cell phone"]', help="JSON array of class labels")
    parser.add_argument("--labels-in", choices=["metadata", "sidecar", "nowhere"], default="metadata")
    arguments = parser.parse_args()

    model = build(arguments.size)
    if arguments.labels_in == "metadata":
        helper.set_model_props(model, {"classLabels": arguments.labels})
    onnx.checker.check_model(model)
    onnx.save(model, arguments.output)
    if arguments.labels_in == "sidecar":
        sidecar = arguments.output.rsplit(".", 1)[0] + ".labels"
        with open(sidecar, "w", encoding="utf-8") as out:
            out.write("".join(label + "\n" for label in json.loads(arguments.labels)))


if __name__ == "__main__":
    main()
