# Where steady frames allocate: a gdb script that counts the heap allocations
# of the game binary's frames after their warm-up, by call stack.
#
#   gdb -q -batch -x tools/alloc_sites.py -ex run --args \
#       build/dappledash --headless --autoplay --seed 1 --dt 0.016667 --frames 3000
#
# It reads App's own counters at the end of every frame, so only the frames
# the exit line counts as steady (and only their own thread) are looked at,
# and writes the stacks,
# most frequent first, to ALLOC_SITES_OUT (default /tmp/alloc_sites.txt);
# ALLOC_SITES_DEPTH sets the frames kept per stack (default 14). Slow (a breakpoint per
# allocation): a few thousand frames take a minute or two.
import collections
import os

import gdb

DEPTH = int(os.environ.get("ALLOC_SITES_DEPTH", "14"))
OUT = os.environ.get("ALLOC_SITES_OUT", "/tmp/alloc_sites.txt")

state = {"collect": False, "done": False, "frames": 0, "allocations": 0, "steadyBefore": None}
stacks = collections.Counter()
# The exit line decides whether a frame counts only in that frame's NoteFrame,
# so a frame's stacks wait in `current`, then in `held` until the next
# NoteFrame shows whether the steady count grew.
pending = {"current": collections.Counter(), "held": collections.Counter()}


class FrameEnd(gdb.Breakpoint):
    def stop(self):
        try:
            left = int(gdb.parse_and_eval("this->figures_.warmUpLeft"))
            steady = int(gdb.parse_and_eval("this->figures_.steadyFrames"))
        except gdb.error:
            left, steady = 2, None
        before = state["steadyBefore"]
        if before is not None and steady is not None and steady > before and not state["done"]:
            state["frames"] += 1
            for stack, count in pending["held"].items():
                stacks[stack] += count
                state["allocations"] += count
        pending["held"] = pending["current"]
        pending["current"] = collections.Counter()
        state["steadyBefore"] = steady
        # Only a frame that may still be counted is worth its stacks.
        state["collect"] = left <= 1 and not state["done"]
        return False


class ShutDown(gdb.Breakpoint):
    # What the exit frees (the parsed templates' JSON among it) is no frame's.
    def stop(self):
        state["collect"] = False
        state["done"] = True
        return False


class Allocation(gdb.Breakpoint):
    def stop(self):
        if not state["collect"]:
            return False
        frame = gdb.newest_frame()
        # A breakpoint on "operator new(unsigned long)" also stops in every class-level
        # operator new (routine frames, scene objects and components on their
        # block lists), which takes no heap; when a list is empty it calls the
        # global one, which stops here again on its own.
        if "::operator new" in (frame.name() or ""):
            return False
        # The exit line counts the frame's own thread only.
        if gdb.selected_thread().num != 1:
            return False
        names = []
        frame = frame.older()
        while frame is not None and len(names) < DEPTH:
            where = ""
            sal = frame.find_sal()
            if sal and sal.symtab:
                where = " @%s:%d" % (os.path.basename(sal.symtab.filename), sal.line)
            names.append((frame.name() or "?")[:120] + where)
            frame = frame.older()
        pending["current"][tuple(names)] += 1
        return False


def report(_event):
    with open(OUT, "w") as out:
        out.write("steady frames %d, allocations %d\n" % (state["frames"], state["allocations"]))
        for stack, count in stacks.most_common():
            out.write("=== %d\n" % count)
            for name in stack:
                out.write("   %s\n" % name)
    print("alloc_sites: %d allocations in %d steady frames, written to %s" % (state["allocations"], state["frames"], OUT))


FrameEnd("dapple::App::NoteFrame")
ShutDown("dapple::App::ShutDown")
Allocation("operator new(unsigned long)")
Allocation("operator new[](unsigned long)")
gdb.events.exited.connect(report)
