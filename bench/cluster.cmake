# Save, list and import through one node of a Galera cluster against a single server (both given in
# the environment; not run in CI), and the time a node's death costs.
add_executable(cluster_bench ${CMAKE_CURRENT_LIST_DIR}/cluster_bench.cpp)
target_link_libraries(cluster_bench PRIVATE qm_note qm_exchange Qt6::Core)
