#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs
# every test, under C.UTF-8 and once more under pt_BR.UTF-8 (the same build:
# only the tests' LC_ALL, KQ_TEST_LOCALE, changes); then builds and runs them
# again under the sanitizers (test-sanitize.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DKQ_WERROR=ON -DKQ_TEST_LOCALE=C.UTF-8
cmake --build "$here/build" -j"$(nproc)"
run_suite() {
  cmake -S "$here" -B "$here/build" -DKQ_TEST_LOCALE="$1" >/dev/null
  echo "== tests under LC_ALL=$1"
  (cd "$here/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
}
run_suite C.UTF-8
# The build is left with its default locale whatever the second run gives.
trap 'cmake -S "$here" -B "$here/build" -DKQ_TEST_LOCALE=C.UTF-8 >/dev/null' EXIT
run_suite pt_BR.UTF-8
cmake -S "$here" -B "$here/build" -DKQ_TEST_LOCALE=C.UTF-8 >/dev/null
trap - EXIT
bash "$here/scripts/test-sanitize.sh"
