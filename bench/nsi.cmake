# Filtering the stations directory of 20,000 rows keystroke by keystroke, against a plain scan.
add_executable(nsi_bench ${CMAKE_CURRENT_LIST_DIR}/nsi_bench.cpp)
target_link_libraries(nsi_bench PRIVATE qm_reference qm_benchsupport benchmark::benchmark)
add_dependencies(nsi_bench quillmark-initdb)
