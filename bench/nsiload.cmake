# Loading the list of the whole network into the stations directory as "Загрузить из файла" does
# (read, check against the table, write in one transaction), against the same rows written by raw
# multi-row INSERTs through the C API in one transaction.
add_executable(nsi_load_bench ${CMAKE_CURRENT_LIST_DIR}/nsi_load_bench.cpp)
target_link_libraries(nsi_load_bench PRIVATE qm_nsi qm_benchsupport ${MARIADBD_LIBRARY})
target_include_directories(nsi_load_bench PRIVATE ${MARIADB_CLIENT_INCLUDE_DIRS})
target_compile_definitions(nsi_load_bench PRIVATE QM_SOURCE_FALLBACK="${CMAKE_SOURCE_DIR}")
add_dependencies(nsi_load_bench quillmark-initdb)
