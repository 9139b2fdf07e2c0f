#!/usr/bin/env bash
# Publishing to a real WordPress site installed from Debian packages on 127.0.0.1. Skipped,
# with the reason, when the packages cannot be installed or the site does not come up.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! site=$(bash scripts/wordpress-local.sh); then
  echo "wordpress stage skipped: the local WordPress site could not be set up"
  exit 0
fi
export $(echo "$site" | grep '^KORVANE_WP_' | xargs)
build/tests/wordpress/test_wordpress --gtest_filter='RealWordpress.*'
