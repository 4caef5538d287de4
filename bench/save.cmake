# Saving a new note of three layers with its wagons, cargo and seals, against the same INSERTs run
# raw through the C API in one transaction.
add_executable(save_bench ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp)
target_link_libraries(save_bench PRIVATE qm_note qm_benchsupport benchmark::benchmark ${MARIADBD_LIBRARY})
target_include_directories(save_bench PRIVATE ${MARIADB_CLIENT_INCLUDE_DIRS})
add_dependencies(save_bench quillmark-initdb)
