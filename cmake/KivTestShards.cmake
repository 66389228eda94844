# How many shards a tree runs each test executable in.
#
# A test process pays for its start (a hundred shared libraries, fonts,
# skins, the stand-in's market models; a sanitized one shadow memory too,
# and its leak check at exit), so a tree runs each executable in a few
# shards rather than suite by suite. The same number of shards for every
# executable would let the costliest one's shards set the length of the
# whole run, while cheap ones paid for starts they do not need. Each
# executable gets one shard per KIV_SHARD_SECONDS_<tree> of its measured
# cost (GoogleTest deals its cases out to the shards in turn, so a suite's
# cases spread over all of them), and each
# shard carries its share of the cost as CTest's COST, so that a run starts
# the costliest shards first, before it knows their times of its own. A
# shard of an executable that starts the stand-in pays for the market's
# models it does not find in the run's market cache (tens of CPU seconds
# under AddressSanitizer, for the first to need a day): two minutes a shard
# keeps those starts few while the longest shard stays a small part of the
# run.
#
# The costs are CPU seconds of all the executable's cases in each tree,
# measured with scripts/test-costs.py (a tree's tests run as CTest runs
# them, each process under the kernel's own CPU account, which a busy
# machine does not inflate as it does wall time). An executable not in
# its tree's table runs in four shards. Measure again when an executable's
# tests grow by much.

# Measured CPU seconds of test cases per shard. The plain tree's shards are
# smaller: its run keeps four more shards going than there are CPUs (its
# screen tests wait on the display, the stand-in and the clock), and on a
# busy machine a shard of half a minute's CPU took two and a half minutes,
# the end of the run.
set(KIV_SHARD_SECONDS_plain 15)
set(KIV_SHARD_SECONDS_address 120)
set(KIV_SHARD_SECONDS_thread 120)

# <executable> <CPU seconds>, in the plain tree (measured on 2026-12-15, the
# costliest first).
set(KIV_TEST_COSTS_plain
  standin_tests 86
  desk_tests 62
  advisory_tests 20
  lists_tests 17
  chart_tests 15
  platform_office_tests 12
  shell_tests 10
  data_tests 9
  panes_tests 9
  shell_desk_tests 7
  net_tests 6
  platform_core_tests 6
  platform_tests 5
  chart_view_tests 5
  updater_tests 5
  chart_dialogs_tests 4
  chart_engine_tests 3
  requests_tests 3
  guide_tests 3
  advisory_model_tests 2
  platform_net_tests 1
  platform_gdi_tests 1
  lists_model_tests 1
  platform_ui_tests 1
  platform_post_tests 1
  panes_model_tests 1
)

# <executable> <CPU seconds>, under AddressSanitizer + UndefinedBehaviorSanitizer
# (measured on 2026-12-15, the costliest first).
set(KIV_TEST_COSTS_address
  desk_tests 294
  lists_tests 112
  chart_tests 61
  panes_tests 48
  shell_tests 46
  advisory_tests 38
  data_tests 31
  shell_desk_tests 30
  updater_tests 26
  standin_concurrency_tests 20
  net_tests 18
  chart_view_tests 16
  platform_core_tests 12
  platform_tests 10
  chart_engine_tests 9
  guide_tests 8
  chart_dialogs_tests 8
  advisory_model_tests 6
  requests_tests 4
  lists_model_tests 4
  platform_office_tests 3
  platform_net_tests 2
  platform_gdi_tests 2
  platform_ui_tests 2
  platform_post_tests 1
  panes_model_tests 1
)

# <executable> <CPU seconds>, under ThreadSanitizer (the concurrency tests;
# measured on 2026-12-14, the costliest first). desk_concurrency_tests' cost
# is nearly all one case (the wake-up soak), which no shard can split.
set(KIV_TEST_COSTS_thread
  desk_concurrency_tests 224
  lists_concurrency_tests 220
  panes_concurrency_tests 154
  standin_concurrency_tests 124
  advisory_concurrency_tests 106
  chart_concurrency_tests 46
  shell_desk_concurrency_tests 28
  guide_concurrency_tests 27
  chart_view_concurrency_tests 9
  platform_core_concurrency_tests 9
  net_concurrency_tests 8
  platform_post_concurrency_tests 7
  chart_dialogs_concurrency_tests 6
  platform_concurrency_tests 5
  chart_engine_concurrency_tests 5
  shell_concurrency_tests 5
  data_concurrency_tests 4
  updater_concurrency_tests 4
  platform_ui_concurrency_tests 3
  platform_gdi_concurrency_tests 3
  advisory_model_concurrency_tests 2
)

# kiv_test_shards(<executable> <shards variable> <cost-per-shard variable>)
function(kiv_test_shards name shards_var cost_var)
  set(tree plain)
  if(NOT KIV_SANITIZE STREQUAL "")
    set(tree ${KIV_SANITIZE})
  endif()
  set(table "${KIV_TEST_COSTS_${tree}}")
  set(seconds ${KIV_SHARD_SECONDS_${tree}})
  list(FIND table ${name} at)
  if(at EQUAL -1)
    set(${shards_var} 4 PARENT_SCOPE)
    set(${cost_var} ${seconds} PARENT_SCOPE)
    return()
  endif()
  math(EXPR at "${at} + 1")
  list(GET table ${at} cost)
  math(EXPR shards "(${cost} + ${seconds} - 1) / ${seconds}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR per_shard "${cost} / ${shards}")
  set(${shards_var} ${shards} PARENT_SCOPE)
  set(${cost_var} ${per_shard} PARENT_SCOPE)
endfunction()
