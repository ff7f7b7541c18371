// Headers a generated model builds against.
