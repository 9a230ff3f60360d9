# Sourced by the comparison scripts of bench/.
# MeasureRun ERRFILE COMMAND...: runs the command once, its standard output
# thrown away and its standard error in ERRFILE; prints "SECONDS KILOBYTES
# STATUS" (its CPU time, user and system, its peak memory and its exit
# status) from the kernel's account of the child. The account before the run
# is taken off: a launcher in front of python3 leaves its own children's time
# there.
MeasureRun() {
  python3 -c '
import resource, subprocess, sys
def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
before = cpu()
with open(sys.argv[1], "wb") as err:
    code = subprocess.call(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=err)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print("%.4f %d %d" % (cpu() - before, peak, code))' "$@"
}
