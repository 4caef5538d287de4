# The search for the boxes that print cut and the largest font that holds each, against laying each
# box out once per candidate size.
add_executable(cut_bench ${CMAKE_CURRENT_LIST_DIR}/cut_bench.cpp)
target_link_libraries(cut_bench PRIVATE qm_report qm_samples qm_benchsupport benchmark::benchmark)
