"""scripts/run from a clean clone builds the two programs and what they need, never a test or a
benchmark target: the targets it asks cmake for, closed over their dependencies as the configured
tree's code model tells them, all live outside tests/ and bench/."""
import json
import os
import stat
import subprocess
from pathlib import Path

import pytest

from conftest import SOURCE_DIR

PROGRAMS = {"Orvanet_S5_Proxy", "Orvanet_S5_Proxy_CP"}

# Stands in for cmake: configures for real (with a code-model query in place), records the
# build's arguments and stops the run there, before anything compiles.
SHIM = """#!/bin/sh
if [ "$1" = --build ]; then
  printf '%s\\n' "$@" > "$ORV_SHIM_LOG"
  exit 3
fi
for a in "$@"; do
  case "$prev" in -B) mkdir -p "$a/.cmake/api/v1/query" && touch "$a/.cmake/api/v1/query/codemodel-v2" ;; esac
  prev="$a"
done
exec /usr/bin/cmake "$@"
"""


def code_model(build: Path) -> dict[str, dict]:
    reply = build / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(next(reply.glob("index-*.json")).read_text())
    model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
    targets = {}
    for ref in model["configurations"][0]["targets"]:
        target = json.loads((reply / ref["jsonFile"]).read_text())
        targets[target["id"]] = target
    return targets


@pytest.mark.skipif(not os.path.exists("/usr/bin/cmake"), reason="cmake is missing")
def test_scripts_run_builds_only_the_programs(tmp_path):
    clone = tmp_path / "clone"
    subprocess.run(["git", "clone", "-q", str(SOURCE_DIR), str(clone)], check=True)
    # What is committed is what a newcomer gets; the files under test are those of this tree.
    for name in ("scripts/run", "scripts/build"):
        (clone / name).write_bytes((SOURCE_DIR / name).read_bytes())
    shim_dir = tmp_path / "shim"
    shim_dir.mkdir()
    shim = shim_dir / "cmake"
    shim.write_text(SHIM)
    shim.chmod(shim.stat().st_mode | stat.S_IXUSR)
    log = tmp_path / "build-args"
    env = dict(os.environ, PATH=f"{shim_dir}:{os.environ['PATH']}", ORV_SHIM_LOG=str(log), DISPLAY=":99")
    env.pop("ORV_RUN_BIN", None)
    run = subprocess.run(["bash", str(clone / "scripts" / "run")], env=env, capture_output=True, text=True,
                         timeout=600)
    assert run.returncode == 3, run.stderr
    args = log.read_text().split("\n")
    asked = set(args[args.index("--target") + 1:]) - {""}
    assert asked == PROGRAMS, args

    targets = code_model(clone / "build" / "release")
    by_name = {t["name"]: t for t in targets.values()}
    needed, todo = set(), [by_name[name]["id"] for name in asked]
    while todo:
        tid = todo.pop()
        if tid not in needed:
            needed.add(tid)
            todo += [d["id"] for d in targets[tid].get("dependencies", [])]
    built = {targets[t]["name"]: targets[t]["paths"]["source"] for t in needed}
    assert PROGRAMS <= set(built)
    outside = {name: path for name, path in built.items() if path.split("/")[0] in ("tests", "bench")}
    assert outside == {}
    # The tree does hold test and benchmark targets: scripts/test still builds them.
    assert any(t["paths"]["source"].startswith("tests") for t in targets.values())
