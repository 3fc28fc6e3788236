#!/usr/bin/env bash
# Builds the device-record fuzz target with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs it for a bounded
# time: scripts/fuzz-records.sh [seconds, default 10]. Needs the clang package.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=${BUILD_DIR:-build}
out="$build/fuzz"
mkdir -p "$out"
[[ -f "$build/generated/zok_build_info.h" ]] || cmake -S . -B "$build" -G Ninja >/dev/null
# The base library whole, of the device library the records and what they use.
records="hxr5_buffer hxr5_message_header hxr5_message_trailer hxr5_message_kind hxr5_mailbox_message
  hxr5_read_registers_message hxr5_write_registers_message hxr5_bank_select_message hxr5_bitstream_message
  hxr5_buffer_lock_message hxr5_stream_channel_message hxr5_virtual_data_message hxr5_sdi_statistics_message
  hxr5_auto_circulate_status_message hxr5_auto_circulate_transfer_message hxr5_auto_circulate_transfer_status
  hxr5_frame_stamp hxr5_register_info hxr5_register_list register_expert hxr5_register_names hxr5_device_id
  hxr5_rp188 hxr5_time_code_map hxr5_channel_types hxr5_text_helpers crp188"
sources=$(ls libzokhxr5/zokbase/common/*.cpp libzokhxr5/zokbase/system/*.cpp \
             libzokhxr5/zokbase/system/linux/*.cpp | grep -Ev '_(test|roottest|bench|fuzz)\.cpp$')
for r in $records; do sources="$sources libzokhxr5/zokhxr5/src/$r.cpp"; done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Ilibzokhxr5/zokbase/common -Ilibzokhxr5/zokbase/system -Ilibzokhxr5/zokhxr5/src \
    -I"$build/generated" ${FUZZ_CXXFLAGS:-} $sources libzokhxr5/zokhxr5/src/hxr5_records_fuzz.cpp \
    -o "$out/hxr5_records_fuzz" -lpthread -ldl -lrt
mkdir -p "$out/corpus"
"$out/hxr5_records_fuzz" -max_total_time="$seconds" -max_len=1024 -print_final_stats=1 "$out/corpus"
