#!/usr/bin/env bash
# A picture of a fresh code's desktop notification beside the window:
#   scripts/notification-screenshot.sh OUTPUT.png
set -euo pipefail
exec "$(dirname "$0")/screenshot.sh" notification-screenshot "${1:?usage: $0 OUTPUT.png}"
