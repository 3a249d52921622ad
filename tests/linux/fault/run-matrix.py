#!/usr/bin/env python3
"""Runs the command line with one system call of the file service failing,
for each function it calls on the host's file, at each of its calls, in each
way (once, for good, short, after it took effect), on a file that is plain,
reached through a symbolic link, hard-linked, another user's in a sticky
folder, or of a group its user is not in, and on a 64 MB file for the copy.

Every run must end with exit 0 and exactly the new bytes, or a non-zero exit,
a message and the file as it was (after the first of two writes, the first
write's result); or, where the message says so, what it says is on disk. The
file keeps its owner, group, mode and links, and nothing is left beside it.
A read that fails is exit code 5 with a message, never a value.

  run-matrix.py --binary FLPROTOCOL --library LIBFLPFAULT [--sample N] [--seed S] [--all]
"""
import argparse
import errno as errno_module
import hashlib
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

EXIT_READ_ERROR = 5
FUNCTIONS = ["open", "pread", "pwrite", "fstat", "lstat", "stat", "copy_file_range", "fsync",
             "renameat2", "rename", "unlink", "fchmod", "fchown", "ftruncate", "fallocate",
             "posix_fallocate", "readlink", "opendir", "readdir", "access", "close", "linkat",
             "read"]
MODES = ["once", "always", "short", "after"]
# Calls that move no bytes have no short form.
SHORTABLE = {"pread", "pwrite", "copy_file_range", "readlink", "read"}

HEAD = b"[System]\r\nCD_Version=5\r\n\r\n[Freshlane]\r\nServer=upgrade.halvora.example\r\n"
PROTOCOL = b"Protocol=http\r\n"
INITDIR = b"InitDir=korvane/oBRX\r\n"
FTP = HEAD
HTTP = HEAD + PROTOCOL + INITDIR
REGISTRY = ("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
            "[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4] 1660365260\n"
            "\"ServerPath\"=\"C:\\\\Halvora\"\n\n")
BIG = 64 << 20


def tail(big):
    # A section after the keys, mostly a hole where the file system allows.
    return b"[Filler]\r\nData=" if big else b""


class Case:
    # Match: which calls count, by the path they touch: the host's folder, or
    # the registry file.
    def __init__(self, variant, op, big=False, match="/Halvora"):
        self.variant, self.op, self.big, self.match = variant, op, big, match

    def name(self):
        return (f"{self.variant}/{self.op}{'/64M' if self.big else ''}"
                f"{'/registry' if 'system.reg' in self.match else ''}")

    def start(self):
        return HTTP if self.op in ("set-ftp", "status") else FTP

    def done(self):
        return {"set-http": HTTP, "set-ftp": FTP, "status": HTTP}[self.op]

    def halfway(self):
        return {"set-http": HEAD + PROTOCOL, "set-ftp": HEAD + INITDIR, "status": HTTP}[self.op]


class Runner:
    def __init__(self, args):
        # In /tmp, whatever TMPDIR says: the unprivileged user must reach it.
        self.root = tempfile.mkdtemp(prefix="flp-fault-", dir="/tmp")
        os.chmod(self.root, 0o755)
        self.privileged = os.geteuid() == 0
        # As root the runs are those of an unprivileged user over its own
        # prefix, so that refusals are real; it gets copies it can reach.
        self.uid, self.gid = (65534, 65534) if self.privileged else (os.geteuid(), os.getegid())
        bin_dir = os.path.join(self.root, "bin")
        os.mkdir(bin_dir)
        self.binary = shutil.copy(args.binary, bin_dir)
        self.library = shutil.copy(args.library, bin_dir)
        os.chmod(bin_dir, 0o755)
        self.count = 0
        self.baseline_failures = 0

    def as_user(self):
        if self.privileged:
            os.setgroups([])
            os.setgid(self.gid)
            os.setuid(self.uid)

    def make(self, case):
        work = tempfile.mkdtemp(dir=self.root)
        prefix = os.path.join(work, "prefix")
        host = os.path.join(prefix, "drive_c", "Halvora")
        os.makedirs(os.path.join(prefix, "dosdevices"))
        os.makedirs(host)
        os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
        with open(os.path.join(prefix, "system.reg"), "w") as f:
            f.write(REGISTRY)
        path = os.path.join(host, "Parmolet.ini")
        real = os.path.join(host, "Parmolet.real") if case.variant == "symlink" else path
        with open(real, "wb") as f:
            f.write(case.start() + tail(case.big))
            if case.big:
                f.truncate(BIG)
        os.chmod(real, 0o640)
        if case.variant == "symlink":
            os.symlink("Parmolet.real", path)
        if case.variant == "hardlink":
            os.link(path, os.path.join(prefix, "drive_c", "Parmolet.copy"))
        for folder, dirs, files in os.walk(work):
            for name in dirs + files:
                os.lchown(os.path.join(folder, name), self.uid, self.gid)
        os.chown(work, self.uid, self.gid)
        if case.variant == "sticky":
            os.chown(host, 0, 0)
            os.chmod(host, 0o1777)
            os.chown(path, 0, 0)
            os.chmod(path, 0o666)
        if case.variant == "group":
            os.chown(path, self.uid, 2345)
            os.chmod(path, 0o664)
        return work, prefix, host, path, real

    def state(self, host, path, real):
        entries = sorted(os.listdir(host))
        st = os.stat(real)
        with open(real, "rb") as f:
            data = f.read()
        link = os.readlink(path) if os.path.islink(path) else None
        return {"entries": entries, "owner": (st.st_uid, st.st_gid), "mode": st.st_mode,
                "inode": st.st_ino, "nlink": st.st_nlink, "link": link,
                "head": data[:len(HTTP) + 64], "digest": hashlib.sha256(data).hexdigest(),
                "size": len(data)}

    def run(self, case, fault=None, count_file=None, errno=None):
        work, prefix, host, path, real = self.make(case)
        before = self.state(host, path, real)
        env = {"PATH": "/usr/bin:/bin", "HOME": work, "LC_ALL": "C.UTF-8",
               "LD_PRELOAD": self.library, "FLP_FAULT_MATCH": case.match}
        if fault:
            env["FLP_FAULT"] = fault
        if errno:
            env["FLP_FAULT_ERRNO"] = str(errno)
        if count_file:
            env["FLP_FAULT_COUNT"] = count_file
        op = ["--status"] if case.op == "status" else ["--" + case.op.replace("-", "=")]
        proc = subprocess.run([self.binary, *op, "--prefix=" + prefix], env=env,
                              preexec_fn=self.as_user, capture_output=True, timeout=120)
        after = self.state(host, path, real)
        verdict = judge(case, fault, proc, before, after)
        shutil.rmtree(work)
        self.count += 1
        return verdict, proc

    def calls(self, case):
        counts = os.path.join(self.root, "counts")
        open(counts, "w").close()
        os.chmod(counts, 0o666)
        verdict, proc = self.run(case, count_file=counts)
        if verdict:
            print(f"FAIL {case.name()} without a fault: {verdict}")
            self.baseline_failures += 1
        tally = {}
        with open(counts) as f:
            for line in f:
                function = line.split()[0]
                tally[function] = tally.get(function, 0) + 1
        os.remove(counts)
        return tally


def judge(case, fault, proc, before, after):
    """Empty when the run held, else what went wrong."""
    out, err = proc.stdout.decode(errors="replace"), proc.stderr.decode(errors="replace")
    body = after["head"]
    def holds(expected):
        if case.big:
            return after["head"].startswith(expected + tail(True)) and after["size"] == BIG - len(
                case.start()) + len(expected)
        return after["head"] == expected
    kept = (after["owner"] == before["owner"] and after["mode"] == before["mode"] and
            after["link"] == before["link"] and after["nlink"] == before["nlink"])
    if case.variant == "hardlink" and after["inode"] != before["inode"]:
        kept = False
    extra = [e for e in after["entries"] if e not in before["entries"]]
    if case.op == "status":
        if proc.returncode == 0:
            return "" if out.strip() == "http" else f"status said {out.strip()!r}"
        if proc.returncode == EXIT_READ_ERROR and err.strip():
            return ""
        return f"status: exit {proc.returncode}: {err.strip()!r}"
    if proc.returncode == 0:
        if not holds(case.done()):
            return f"exit 0 but the file holds {body!r}"
        if extra:
            return f"exit 0 but {extra} left beside the file"
        if not kept:
            return f"exit 0 but owner, mode or links changed: {before} -> {after}"
        return ""
    if not err.strip():
        return f"exit {proc.returncode} without a message"
    if proc.returncode in (3, 4):
        return f"a failure taken for a missing or old host: {err.strip()!r}"
    reported = [e for e in extra if e in err]
    if len(reported) != len(extra):
        return f"{extra} left beside the file, not all named in {err.strip()!r}"
    if not kept and not reported:
        return f"owner, mode or links changed: {before} -> {after}"
    if holds(case.start()) or holds(case.halfway()):
        return ""
    if holds(case.done()) and ("not yet durable" in err or reported):
        return ""
    if fault and ":always:" in fault and "torn" in err:
        return ""
    return f"exit {proc.returncode}, message {err.strip()!r}, and the file holds {body!r}"


# Reads that fail, each of which must end in exit code 5 with the file as it
# was: the version gate (the first read of the host's file), the fresh read
# (the second), and the registry's first read; an I/O error, and a file that
# ends before its size.
READ_ERRORS = [(Case("plain", op, match=match), fault)
               for op in ("status", "set-ftp", "set-http")
               for match, faults in (("/Halvora", ("pread:once:1", "pread:once:2", "pread:eof:1",
                                                    "pread:eof:2", "pread:always:1")),
                                     ("/system.reg", ("pread:once:1", "pread:eof:1")))
               for fault in faults
               if not (op == "status" and fault.endswith(":2"))]


# The gate's open of the host's file (an O_PATH look, then the open through
# it) refused, as a permission changed meanwhile would refuse it: the file is
# there and cannot be read (exit 7), and its version is read through that
# same open, so that a later open refused is never a version it does not hold.
GATE_OPENS = 2
EXIT_NOT_INSTALLED, EXIT_TOO_OLD, EXIT_NO_CONFIG_FILE = 3, 4, 7


def refused_opens(runner):
    """Each open of the host's file that --status makes, refused with EACCES:
    never taken for a missing or old host; the gate's own opens give exit 7
    and the file's reason. Returns the failures."""
    failures = []
    case = Case("plain", "status")
    opens = runner.calls(case).get("open", 0)
    if opens < GATE_OPENS:
        return [f"--status opened the host's file {opens} times"]
    for nth in range(1, opens + 1):
        fault = f"open:once:{nth}"
        _, proc = runner.run(case, fault, errno=errno_module.EACCES)
        err = proc.stderr.decode(errors="replace").strip()
        if proc.returncode in (EXIT_NOT_INSTALLED, EXIT_TOO_OLD):
            failures.append(f"{fault} taken for a missing or old host: {err!r}")
        elif nth <= GATE_OPENS and (proc.returncode != EXIT_NO_CONFIG_FILE or
                                    "cannot be read: Permission denied" not in err):
            failures.append(f"{fault}: exit {proc.returncode}, {err!r}")
    return failures


def never_opened(runner):
    """A device, FIFO or socket in the place of the registry or the host's file
    is looked at through an O_PATH descriptor only, never opened. Returns the
    failures."""
    failures = []
    for what, target in (("system.reg", "FIFO"), ("system.reg", "/dev/zero"),
                         ("drive_c/Halvora/Parmolet.ini", "FIFO")):
        case = Case("plain", "status", match="/never-opened")
        work, prefix, host, path, real = runner.make(case)
        place = os.path.join(prefix, what)
        os.remove(place)
        if target == "FIFO":
            os.mkfifo(os.path.join(work, "never-opened"))
        else:
            os.symlink(target, os.path.join(work, "never-opened"))
        os.lchown(os.path.join(work, "never-opened"), runner.uid, runner.gid)
        os.symlink(os.path.join(work, "never-opened"), place)
        counts = os.path.join(work, "counts")
        open(counts, "w").close()
        os.chmod(counts, 0o666)
        env = {"PATH": "/usr/bin:/bin", "HOME": work, "LD_PRELOAD": runner.library,
               "FLP_FAULT_MATCH": "/" + os.path.basename(what) + "|/never-opened|" + target,
               "FLP_FAULT_COUNT": counts}
        proc = subprocess.run([runner.binary, "--status", "--prefix=" + prefix], env=env,
                              preexec_fn=runner.as_user, capture_output=True, timeout=120)
        with open(counts) as f:
            opens = [line.strip() for line in f if line.startswith("open")]
        if not opens or any(line != "open O_PATH" for line in opens):
            failures.append(f"{what} as {target}: {opens}, exit {proc.returncode}")
        shutil.rmtree(work)
    return failures


def outcome(proc):
    """Done (exit 0), reported (the message says what is on disk after a
    failure past the swap), or refused (the file as it was)."""
    if proc.returncode == 0:
        return "done"
    err = proc.stderr.decode(errors="replace")
    if any(k in err for k in ("not yet durable", "left as", "kept as", "torn")):
        return "reported"
    return "refused"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--sample", type=int, default=200)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    # A run that is stopped still removes its folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    runner = Runner(args)
    variants = ["plain", "symlink", "hardlink"]
    if runner.privileged:
        variants += ["sticky", "group"]
    elif os.environ.get("CI"):
        sys.exit("the sticky-folder and foreign-group cases need root, to make another user's file")
    else:
        print("not root: the sticky-folder and foreign-group cases are left out")
    cases = [Case(v, op) for v in variants for op in ("set-http", "set-ftp", "status")]
    cases += [Case(v, "set-http", big=True) for v in ("plain", "hardlink")]
    cases += [Case("plain", op, match="/system.reg") for op in ("set-http", "status")]
    runs = []
    for case in cases:
        for function, calls in sorted(runner.calls(case).items()):
            for mode in MODES:
                if mode == "short" and function not in SHORTABLE:
                    continue
                for nth in range(1, calls + 1):
                    runs.append((case, f"{function}:{mode}:{nth}"))
    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    if not args.all and args.sample < len(runs):
        print(f"seed {seed}: {args.sample} of {len(runs)} runs")
        runs = random.Random(seed).sample(runs, args.sample)
    else:
        print(f"all {len(runs)} runs")
    failed = runner.baseline_failures
    held = 0
    by_function = {}
    outcomes = {"done": 0, "refused": 0, "reported": 0}
    try:
        for case, fault in READ_ERRORS:
            verdict, proc = runner.run(case, fault)
            if proc.returncode != EXIT_READ_ERROR or b"Unable to read" not in proc.stderr:
                verdict = verdict or f"exit {proc.returncode}: {proc.stderr.decode().strip()!r}"
            if verdict:
                failed += 1
                print(f"FAIL read error {case.name()} {fault}: {verdict}")
        print(f"{len(READ_ERRORS)} read errors")
        for failure in never_opened(runner):
            failed += 1
            print(f"FAIL opened: {failure}")
        for failure in refused_opens(runner):
            failed += 1
            print(f"FAIL refused open: {failure}")
        for case, fault in runs:
            verdict, proc = runner.run(case, fault)
            function = fault.split(":")[0]
            tally = by_function.setdefault(function, [0, 0])
            tally[0] += 1
            outcomes[outcome(proc)] += 1
            if verdict:
                failed += 1
                tally[1] += 1
                print(f"FAIL {case.name()} {fault}: {verdict}")
            else:
                held += 1
    finally:
        shutil.rmtree(runner.root, ignore_errors=True)
    for function, (total, bad) in sorted(by_function.items()):
        print(f"  {function:16} {total:5} runs, {bad} did not hold")
    print("  outcomes: " + ", ".join(f"{n} {k}" for k, n in outcomes.items()))
    print(f"{held} of {len(runs)} runs held; {failed} failures in all")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
