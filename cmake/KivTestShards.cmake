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
set(KIV_SHARD_SECONDS_thread 30)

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
  platform_sys_tests 5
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
  platform_sys_tests 10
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

# <executable> <CPU seconds>, under ThreadSanitizer: the concurrency tests,
# one executable (measured on 2026-12-15). Its costliest cases (the chart
# model's stream of replies, the desk's wake-up soak) take a minute each,
# which no shard can split: smaller shards than the other trees' keep the
# rest from queueing behind them.
set(KIV_TEST_COSTS_thread
  concurrency_tests 282
)

# <executable> <suite> <CPU seconds>: suites that a sanitizer tree runs as
# tests of their own, apart from the executable's shards, because one of
# their cases costs as much as a shard. Dealt into a shard with others, such
# a case makes that shard the run's longest, and whether it starts first or
# last is left to where the case falls in the list. Alone, it carries its
# own cost, and CTest starts the costliest first. The shards run the
# executable's other cases.
set(KIV_TEST_ALONE_thread
  concurrency_tests ChartModelConcurrency 62
  concurrency_tests DeskWakeUpConcurrencyTest 44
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
  kiv_test_alone(${name} alone_suites alone_costs)
  foreach(alone_cost ${alone_costs})
    math(EXPR cost "${cost} - ${alone_cost}")
  endforeach()
  math(EXPR shards "(${cost} + ${seconds} - 1) / ${seconds}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR per_shard "${cost} / ${shards}")
  set(${shards_var} ${shards} PARENT_SCOPE)
  set(${cost_var} ${per_shard} PARENT_SCOPE)
endfunction()

# kiv_test_alone(<executable> <suites variable> <costs variable>): the
# executable's suites that run alone in this tree, and their costs.
function(kiv_test_alone name suites_var costs_var)
  set(suites "")
  set(costs "")
  if(NOT KIV_SANITIZE STREQUAL "")
    set(table "${KIV_TEST_ALONE_${KIV_SANITIZE}}")
    list(LENGTH table length)
    set(at 0)
    while(at LESS length)
      list(GET table ${at} executable)
      math(EXPR next "${at} + 1")
      list(GET table ${next} suite)
      math(EXPR next "${at} + 2")
      list(GET table ${next} cost)
      if(executable STREQUAL name)
        list(APPEND suites ${suite})
        list(APPEND costs ${cost})
      endif()
      math(EXPR at "${at} + 3")
    endwhile()
  endif()
  set(${suites_var} "${suites}" PARENT_SCOPE)
  set(${costs_var} "${costs}" PARENT_SCOPE)
endfunction()
