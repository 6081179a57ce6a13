# The frame of a broken tree of fixtures/, included after its project() call: the project's own
# target helpers and layering (HARNIX_CMAKE_DIR), the tests' folder entered, and the inventory
# written at the end of the configure as the project writes its own.
list(APPEND CMAKE_MODULE_PATH ${HARNIX_CMAKE_DIR})
include(HarnixTargets)
include(Architecture)
set(HARNIX_BUILD_TESTS ON)
set(HARNIX_BUILD_BENCH OFF)
set(HARNIX_FUZZ OFF)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL harnix_write_target_inventory ${CMAKE_BINARY_DIR}/targets.tsv)
