# Shared behaviour of the stand-in generation tools: test knobs from the
# environment, the record of the arguments, output on both streams.
import os
import subprocess
import sys
import time


def knob(name, default=0):
    try:
        return int(os.environ.get(name, default))
    except ValueError:
        return default


def before_output():
    # Bytes on standard error before anything on standard output.
    n = knob("CODEGEN_STUB_STDERR_BYTES")
    if n > 0:
        sys.stderr.buffer.write(b"e" * n)
        sys.stderr.flush()
    # A background child that keeps both pipes open after this tool ends.
    hold = knob("CODEGEN_STUB_BACKGROUND")
    if hold > 0:
        subprocess.Popen(["sleep", str(hold)], stdin=subprocess.DEVNULL)
    pause = knob("CODEGEN_STUB_SLEEP")
    if pause > 0:
        time.sleep(pause)


def finish(tool, folder, args):
    with open(os.path.join(folder, tool + ".args"), "wb") as f:
        for a in args:
            f.write(os.fsencode(a) + b"\n")
    sys.stdout.write("%s: %d arguments\n" % (tool, len(args)))
    sys.stdout.flush()
    sys.stderr.write("%s: done\n" % tool)
    sys.exit(knob("CODEGEN_STUB_EXIT"))


def usage(tool, text):
    sys.stderr.write("%s: %s\n" % (tool, text))
    sys.exit(2)
