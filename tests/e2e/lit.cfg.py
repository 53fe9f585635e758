import os
import lit.formats

config.name = "kc32"
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = [".test", ".s", ".si", ".ui"]
config.excludes = ["Inputs"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(os.path.dirname(config.kc32_tools_dir) if False else config.kc32_tools_dir, "tests", "e2e-out")

config.substitutions.append(("%kc32", os.path.join(config.kc32_tools_dir, "kc32")))
config.substitutions.append(("%kcdump", os.path.join(config.kc32_tools_dir, "tools", "kcdump")))
config.substitutions.append(("%editor_fixture", os.path.join(config.kc32_tools_dir, "tests", "kc32_editor_fixture")))
config.substitutions.append(("%kcrun", os.path.join(config.kc32_tools_dir, "runner", "kcrun")))
config.substitutions.append(("FileCheck", config.filecheck))
config.substitutions.append(("%not", config.llvm_not))
config.substitutions.append(("%inputs", os.path.join(config.test_source_root, "Inputs")))
config.environment["ASAN_OPTIONS"] = "detect_leaks=1"

# Every case has a time limit, so that a hang fails quickly instead of stalling the run.
# lit needs the Python module psutil for it: scripts/setup.sh installs it for the system's
# python3, which ctest runs lit with.
try:
    import psutil  # noqa: F401
    lit_config.maxIndividualTestTime = 120
except ImportError:
    lit_config.warning("no per-test time limit: this python3 has no psutil")
