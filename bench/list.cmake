# The document list: building the list of notes against its five queries, its memory, and a week
# in a large database.
add_executable(list_bench ${CMAKE_CURRENT_LIST_DIR}/list_bench.cpp)
target_link_libraries(list_bench PRIVATE qm_note qm_samples qm_benchsupport benchmark::benchmark ${MARIADBD_LIBRARY})
target_include_directories(list_bench PRIVATE ${MARIADB_CLIENT_INCLUDE_DIRS})
