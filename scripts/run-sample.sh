#!/usr/bin/env bash
# Sets up a machine, builds, and runs the sample script in the modeler.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh > /dev/null
exec build/bin/modeler --strict "${1:-examples/start.lsp}"
