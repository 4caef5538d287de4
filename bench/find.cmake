# Finding a note by a wagon number in 200,000 notes, against the same indexed SELECT through the C API.
add_executable(find_bench ${CMAKE_CURRENT_LIST_DIR}/find_bench.cpp)
target_link_libraries(find_bench PRIVATE qm_note qm_benchsupport ${MARIADBD_LIBRARY})
target_include_directories(find_bench PRIVATE ${MARIADB_CLIENT_INCLUDE_DIRS})
