# How many shards a sanitizer tree runs each test executable in.
#
# A sanitized test process pays for its start (a hundred shared libraries,
# shadow memory, fonts, skins, the stand-in's market models) and its leak
# check at exit, so a tree runs each executable in a few shards rather than
# suite by suite. The same number of shards for every executable would let
# the costliest one's shards set the length of the whole run, while cheap
# ones paid for starts they do not need. Each executable gets one shard per
# KIV_SHARD_SECONDS of its measured cost (GoogleTest deals its cases out to
# the shards in turn, so a suite's cases spread over all of them), and each
# shard carries its share of the cost as CTest's COST, so that a run starts
# the costliest shards first, before it knows their times of its own. A
# shard of an executable that starts the stand-in pays for its market's
# models (some twenty CPU seconds under AddressSanitizer): two minutes a
# shard keeps those starts few while the longest shard stays a small part of
# the run.
#
# The costs are CPU seconds of all the executable's cases under each
# sanitizer, measured with scripts/test-costs.py (a tree's tests run as
# CTest runs them, each process under the kernel's own CPU account, which a
# busy machine does not inflate as it does wall time). An executable not in
# its tree's table runs in four shards. Measure again when an executable's
# tests grow by much.

# Measured CPU seconds of test cases per shard.
set(KIV_SHARD_SECONDS 120)

# <executable> <CPU seconds>, under AddressSanitizer + UndefinedBehaviorSanitizer
# (measured on 2026-12-14, the costliest first).
set(KIV_TEST_COSTS_address
  desk_tests 525
  lists_tests 260
  panes_tests 131
  lists_concurrency_tests 123
  desk_concurrency_tests 107
  advisory_tests 100
  shell_desk_tests 81
  net_tests 80
  shell_tests 77
  chart_view_tests 70
  panes_concurrency_tests 57
  updater_tests 51
  advisory_concurrency_tests 48
  standin_concurrency_tests 47
  data_tests 42
  guide_tests 38
  requests_tests 36
  advisory_model_tests 36
  chart_tests 31
  platform_core_tests 22
  chart_concurrency_tests 19
  chart_dialogs_tests 17
  chart_engine_tests 15
  lists_model_tests 14
  shell_desk_concurrency_tests 13
  platform_tests 12
  guide_concurrency_tests 10
  platform_gdi_tests 9
  platform_ui_tests 8
  platform_office_tests 7
  shell_concurrency_tests 7
  chart_view_concurrency_tests 6
  chart_engine_concurrency_tests 5
  chart_dialogs_concurrency_tests 5
  updater_concurrency_tests 5
  platform_ui_concurrency_tests 4
  net_concurrency_tests 4
  platform_core_concurrency_tests 4
  platform_net_tests 3
  data_concurrency_tests 3
  platform_gdi_concurrency_tests 3
  platform_concurrency_tests 3
  platform_post_concurrency_tests 2
  advisory_model_concurrency_tests 2
  panes_model_tests 2
  platform_post_tests 1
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
  set(table "${KIV_TEST_COSTS_${KIV_SANITIZE}}")
  list(FIND table ${name} at)
  if(at EQUAL -1)
    set(${shards_var} 4 PARENT_SCOPE)
    set(${cost_var} ${KIV_SHARD_SECONDS} PARENT_SCOPE)
    return()
  endif()
  math(EXPR at "${at} + 1")
  list(GET table ${at} cost)
  math(EXPR shards "(${cost} + ${KIV_SHARD_SECONDS} - 1) / ${KIV_SHARD_SECONDS}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR per_shard "${cost} / ${shards}")
  set(${shards_var} ${shards} PARENT_SCOPE)
  set(${cost_var} ${per_shard} PARENT_SCOPE)
endfunction()
