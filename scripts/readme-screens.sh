#!/usr/bin/env bash
# Writes the README's pictures of the main screens (docs/screens/) again: runs the tests
# that show them, each saving its screens through UiHarness::saveScreen into a folder of
# its own, and keeps the ones the README shows. Run from anywhere; builds test_ui in the
# Debug tree (or $TOVIK_BUILD_TREE) first.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${TOVIK_BUILD_TREE:-build/debug}
out=docs/screens

# The picture the README shows, the screen name a test saves and that test.
screens=(
  "welcome window-welcome WindowNewAccountTest.ANewUserSignsUpFromTheWelcomeScreenAndSwitchesAccountsThroughTheGrid"
  "sign-up window-sign-up WindowNewAccountTest.ANewUserSignsUpFromTheWelcomeScreenAndSwitchesAccountsThroughTheGrid"
  "contacts window-first-list-screen WindowProgramTest.SignedInByTheControlTheWindowShowsTheFirstListScreenAndADragRevealsTheMenu"
  "left-menu window-left-menu-after-drag WindowProgramTest.SignedInByTheControlTheWindowShowsTheFirstListScreenAndADragRevealsTheMenu"
  "talking talk-sending TalkScreenVoiceTest.TheHeldButtonSendsToTheContactAndItsAnswerShowsAsReceiving"
  "history window-channel-history WindowProgramTest.TheOptionsOfAChannelsTalkScreenLeadToItsHistoryTab"
  "options window-options WindowProgramTest.TheOptionsRowOpensTheOptionsAndTheAudioTestRecordsAndPlaysBack"
  "channel-profile profile_tabs_channel ProfileTabBar.EveryTabScreenShowsTheContactWithTheCallerAsDelegate"
  "about window-about WindowProgramTest.TheSupportRowOpensTheAboutScreenWhoseThreeFingerPressOpensTheLogViewer"
)

if [ ! -f "$tree/build.ninja" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON >/dev/null
fi
cmake --build "$tree" -j 6 --target test_ui tovik_app testnet

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# Each test in a process of its own, as ctest runs them: their singletons start fresh.
declare -A ran=()
for entry in "${screens[@]}"; do
  read -r _ _ test <<<"$entry"
  [ -n "${ran[$test]:-}" ] && continue
  ran[$test]=1
  TOVIK_SCREENS_DIR="$shots" "$tree/tests/test_ui" --gtest_filter="$test" >"$shots/$test.log" 2>&1 ||
    { echo "readme-screens: $test failed, see its output:" >&2; tail -20 "$shots/$test.log" >&2; exit 1; }
done

mkdir -p "$out"
for entry in "${screens[@]}"; do
  read -r picture saved _ <<<"$entry"
  [ -f "$shots/$saved.png" ] || { echo "readme-screens: no screen $saved was saved" >&2; exit 1; }
  cp "$shots/$saved.png" "$out/$picture.png"
done
du -ch "$out"/*.png | tail -1
