"""A script of the project's scripts/ folder, loaded as a module for its test."""
import importlib.machinery
import importlib.util
import os

SRC = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load(script, name):
    loader = importlib.machinery.SourceFileLoader(name, os.path.join(SRC, "scripts", script))
    spec = importlib.util.spec_from_loader(name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module
