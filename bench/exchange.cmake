# Import of 1,000 exchange files against the same rows inserted raw through the C API in one
# transaction; export of the same notes, timed.
add_executable(exchange_bench ${CMAKE_CURRENT_LIST_DIR}/exchange_bench.cpp)
target_link_libraries(exchange_bench PRIVATE qm_exchange qm_benchsupport benchmark::benchmark ${MARIADBD_LIBRARY})
target_include_directories(exchange_bench PRIVATE ${MARIADB_CLIENT_INCLUDE_DIRS})
add_dependencies(exchange_bench quillmark-initdb)
