#!/usr/bin/env bash
# Cross-checks the driver records' layouts in the debug information with
# pahole (Debian dwarves): prints each record's size and fails when one has a
# hole, that is bytes the compiler inserted that no field of ours names.
# scripts/check-record-layouts.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# The records are read from the debug information of the device library's
# tests, which the demo's build does not make.
if [[ ! -e $build/bin/zokhxr5_tests ]]; then
  echo "check-record-layouts.sh: the records are not in $build: they are read from the device library's" \
    "tests ($build/bin/zokhxr5_tests), which the demo's build does not make." >&2
  echo "Build everything first: cmake --build $build" >&2
  exit 2
fi
command -v pahole >/dev/null || { echo "pahole not found (Debian package dwarves)"; exit 2; }
records="HXR5Buffer HXR5MessageHeader HXR5MessageTrailer HXR5RegisterInfo HXR5RP188
  HXR5MailboxMessage HXR5ReadRegistersMessage HXR5WriteRegistersMessage HXR5BankSelectMessage
  HXR5BitstreamMessage HXR5BufferLockMessage HXR5StreamChannelMessage HXR5VirtualDataMessage
  HXR5SDIStatisticsMessage HXR5SDIInputStatistics HXR5AutoCirculateStatusMessage
  HXR5AutoCirculateTransferMessage HXR5AutoCirculateTransferStatus HXR5FrameStamp
  HXR5TransferAuxRecord HXR5AutoCirculateCommand"
declare -A layout
missing=($records)
# One pahole run per file for the records not found yet, until every record
# has its layout: the device library's test executable first (it uses them
# all), then the object files.
while IFS= read -r o; do
  [[ ${#missing[@]} -eq 0 ]] && break
  out=$(pahole -C "$(IFS=,; echo "${missing[*]}")" "$o" 2>/dev/null || true)
  [[ -z "$out" ]] && continue
  still=()
  for record in "${missing[@]}"; do
    block=$(awk -v r="$record" '$0 ~ "^(struct|class) " r " \\{" {on=1} on {print} on && /^};/ {exit}' <<<"$out")
    if [[ -n "$block" ]]; then layout[$record]=$block; else still+=("$record"); fi
  done
  missing=("${still[@]}")
done < <(find "$build/bin" -maxdepth 1 -name zokhxr5_tests; find "$build/libzokhxr5/zokhxr5" -name '*.cpp.o')
status=0
for record in $records; do
  if [[ -z "${layout[$record]:-}" ]]; then echo "$record: not found"; status=1; continue; fi
  size=$(grep -o 'size: [0-9]*' <<<"${layout[$record]}" | head -1)
  holes=$(grep -c 'XXX.*hole' <<<"${layout[$record]}" || true)
  echo "$record: $size, holes: $holes"
  [[ "$holes" == 0 ]] || status=1
done
exit $status
