#!/usr/bin/env bash
# Publishing to a real WordPress site installed from Debian packages on 127.0.0.1. Skipped,
# with the reason, when the packages cannot be installed or the site does not come up: that is
# the machine, not the program. Services this stage started are stopped again at its end.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Up means answering: a process list may still show a server that has ended.
apache_was_up=no; curl -s -o /dev/null -m 5 http://127.0.0.1/ 2>/dev/null && apache_was_up=yes
db_was_up=no; mysqladmin ping >/dev/null 2>&1 && db_was_up=yes
stop_started() {
  [ "$apache_was_up" = yes ] || apache2ctl stop >/dev/null 2>&1 || true
  [ "$db_was_up" = yes ] || mysqladmin shutdown >/dev/null 2>&1 || true
}
trap stop_started EXIT
if ! site=$(bash scripts/wordpress-local.sh); then
  echo "wordpress stage skipped: the local WordPress site could not be set up (see the line above)"
  exit 0
fi
export $(echo "$site" | grep '^KORVANE_WP_' | xargs)
build/tests/wordpress/test_wordpress --gtest_filter='RealWordpress.*'
# The app on the demo desktop: 微信运营 with the exports and publishing ticked, against the site.
if [ -x build/tests/shell/shell_tests ]; then
  QT_QPA_PLATFORM=offscreen build/tests/shell/shell_tests --gtest_filter='OperationsShellTest.TheDemoClients*'
fi
