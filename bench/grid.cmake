# Painting one screen of the multi-line list grid.
add_executable(grid_paint_bench ${CMAKE_CURRENT_LIST_DIR}/grid_paint_bench.cpp)
target_link_libraries(grid_paint_bench PRIVATE qm_widgets benchmark::benchmark)
