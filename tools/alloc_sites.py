# Where steady frames allocate: a gdb script that counts the heap allocations
# of the game binary's frames after their warm-up, by call stack.
#
#   gdb -q -batch -x tools/alloc_sites.py -ex run --args \
#       build/dappledash --headless --autoplay --seed 1 --dt 0.016667 --frames 3000
#
# It reads App's own warm-up counter at the end of every frame, so only the
# frames the exit line counts as steady are looked at, and writes the stacks,
# most frequent first, to ALLOC_SITES_OUT (default /tmp/alloc_sites.txt);
# ALLOC_SITES_DEPTH sets the frames kept per stack (default 14). Allocations of
# other threads are marked with their thread number. Slow (a breakpoint per
# allocation): a few thousand frames take a minute or two.
import collections
import os

import gdb

DEPTH = int(os.environ.get("ALLOC_SITES_DEPTH", "14"))
OUT = os.environ.get("ALLOC_SITES_OUT", "/tmp/alloc_sites.txt")

state = {"steady": False, "done": False, "frames": 0, "allocations": 0}
stacks = collections.Counter()


class FrameEnd(gdb.Breakpoint):
    def stop(self):
        try:
            left = int(gdb.parse_and_eval("this->figures_.warmUpLeft"))
        except gdb.error:
            left = 1
        # The next frame is steady when this one already was past its warm-up.
        state["steady"] = left == 0 and not state["done"]
        if state["steady"]:
            state["frames"] += 1
        return False


class ShutDown(gdb.Breakpoint):
    # What the exit frees (the parsed templates' JSON among it) is no frame's.
    def stop(self):
        state["steady"] = False
        state["done"] = True
        return False


class Allocation(gdb.Breakpoint):
    def stop(self):
        if not state["steady"]:
            return False
        frame = gdb.newest_frame()
        # The spec "operator new(unsigned long)" also matches class-level
        # operator new (the routine frame pool), which is not a heap allocation.
        if "::operator new" in (frame.name() or "") and "promise_type" in (frame.name() or ""):
            return False
        state["allocations"] += 1
        names = []
        thread = gdb.selected_thread().num
        if thread != 1:
            names.append("[thread %d]" % thread)
        frame = frame.older()
        while frame is not None and len(names) < DEPTH:
            where = ""
            sal = frame.find_sal()
            if sal and sal.symtab:
                where = " @%s:%d" % (os.path.basename(sal.symtab.filename), sal.line)
            names.append((frame.name() or "?")[:120] + where)
            frame = frame.older()
        stacks[tuple(names)] += 1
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
