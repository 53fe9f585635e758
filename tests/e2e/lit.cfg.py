import os
import shlex
import lit.formats

config.name = "kc32"
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = [".test", ".s", ".si", ".ui"]
config.excludes = ["Inputs"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.kc32_tools_dir, "tests", "e2e-out")

# The programs under test: those of this build, or others named by lit parameters, run
# through a runner when one is named:
#   --param kc32=build/windows-x64/kc32.exe --param kcdump=build/windows-x64/tools/kcdump.exe
#   --param runner=scripts/wine.sh
# With a runner, each program is called through a small script in the output directory that
# runs it, so that %kc32 stays one word for the helper scripts that start it themselves. The
# build's own helper programs (kcrun, the editor stand-in) are of the same system as kc32: they
# run through the runner too.
params = lit_config.params
build = config.kc32_tools_dir
# A Windows build: cases that check a behaviour only POSIX has say "UNSUPPORTED: windows".
windows = params.get("kc32", "").lower().endswith(".exe")
if windows:
    config.available_features.add("windows")
exe = ".exe" if windows else ""
runner = params.get("runner", "")
if runner:
    # Under an emulating runner (wine) a program's start is now and then lost: it prints
    # nothing and ends with 0 or 1, whatever it was given. A failing case is run once more;
    # lit counts one that passes then as "Passed With Retry", and a real fault fails twice.
    config.test_retry_attempts = 1
    words = shlex.split(runner)
    if os.path.exists(words[0]):
        words[0] = os.path.abspath(words[0])
    os.makedirs(config.test_exec_root, exist_ok=True)


def program(name, path):
    path = os.path.abspath(path)
    if not runner:
        return path
    script = os.path.join(config.test_exec_root, "run-" + name)
    with open(script, "w") as f:
        f.write('#!/bin/sh\nexec %s %s "$@"\n' % (" ".join(shlex.quote(w) for w in words), shlex.quote(path)))
    os.chmod(script, 0o755)
    return script


config.substitutions.append(("%kc32", program("kc32", params.get("kc32", os.path.join(build, "kc32")))))
config.substitutions.append(("%kcdump", program("kcdump", params.get("kcdump", os.path.join(build, "tools", "kcdump")))))
config.substitutions.append(("%editor_fixture", program("editor-fixture", os.path.join(build, "tests", "kc32_editor_fixture" + exe))))
config.substitutions.append(("%kcrun", program("kcrun", os.path.join(build, "runner", "kcrun" + exe))))
config.substitutions.append(("FileCheck", config.filecheck))
config.substitutions.append(("%not", config.llvm_not))
config.substitutions.append(("%inputs", os.path.join(config.test_source_root, "Inputs")))
config.environment["ASAN_OPTIONS"] = "detect_leaks=1"

# Every case has a time limit, so that a hang fails quickly instead of stalling the run.
# lit needs the Python module psutil for it: scripts/setup.sh installs it for the system's
# python3, which ctest runs lit with.
try:
    import psutil  # noqa: F401
    # Through a runner (an emulator) each start of a program costs far more.
    lit_config.maxIndividualTestTime = 300 if runner else 120
except ImportError:
    lit_config.warning("no per-test time limit: this python3 has no psutil")
