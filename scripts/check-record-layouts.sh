#!/usr/bin/env bash
# Cross-checks the driver records' layouts in the debug information with
# pahole (Debian dwarves): prints each record's size and fails when one has a
# hole, that is bytes the compiler inserted that no field of ours names.
# scripts/check-record-layouts.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v pahole >/dev/null || { echo "pahole not found (Debian package dwarves)"; exit 2; }
records="HXR5Buffer HXR5MessageHeader HXR5MessageTrailer HXR5RegisterInfo HXR5RP188
  HXR5MailboxMessage HXR5ReadRegistersMessage HXR5WriteRegistersMessage HXR5BankSelectMessage
  HXR5BitstreamMessage HXR5BufferLockMessage HXR5StreamChannelMessage HXR5VirtualDataMessage
  HXR5SDIStatisticsMessage HXR5SDIInputStatistics HXR5AutoCirculateStatusMessage
  HXR5AutoCirculateTransferMessage HXR5AutoCirculateTransferStatus HXR5FrameStamp
  HXR5TransferAuxRecord HXR5AutoCirculateCommand"
objects=$(find "$build/libzokhxr5/zokhxr5" -name '*.cpp.o')
status=0
for record in $records; do
  layout=""
  for o in $objects; do
    layout=$(pahole -C "$record" "$o" 2>/dev/null || true)
    [[ -n "$layout" ]] && break
  done
  if [[ -z "$layout" ]]; then echo "$record: not found"; status=1; continue; fi
  size=$(grep -o 'size: [0-9]*' <<<"$layout" | head -1)
  holes=$(grep -c 'XXX.*hole' <<<"$layout" || true)
  echo "$record: $size, holes: $holes"
  [[ "$holes" == 0 ]] || status=1
done
exit $status
