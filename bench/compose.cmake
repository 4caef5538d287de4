# Composing every box of a note of three layers, against laying the same box texts out once.
add_executable(compose_bench ${CMAKE_CURRENT_LIST_DIR}/compose_bench.cpp)
target_link_libraries(compose_bench PRIVATE qm_note qm_benchsupport benchmark::benchmark)
add_dependencies(compose_bench quillmark-initdb)
