"""One run of a program as a whole process: wall time to the millisecond and peak memory."""
import subprocess
import time


def timed(command, env=None, capture=False):
    """Wall seconds, peak RSS in KiB and, when asked for, the standard output of one run.

    GNU time measures the peak memory: a child forked from this (large) Python process would
    report Python's own memory as its peak. Its wall time comes in hundredths of a second, too
    coarse for runs of 40 ms, so the time is taken here; both programs of a pair pay the same
    small start of GNU time.
    """
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], env=env, check=True,
                            stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    kib = int(result.stderr.strip().splitlines()[-1])
    return seconds, kib, result.stdout if capture else ""
