# The layering that the architecture test checks (tests/architecture/check_architecture.py),
# and the inventory of the project's targets that it reads beside the compiler's dependency
# records.

# The libraries that Vardex uses stand without Qt, and so does the store's logic: known by
# their folders, so that a new folder under vardex/ is covered at once. The ThreadSanitizer
# build holds the first set only.
set(HARNIX_VARDEX_FOLDERS
    "platform/(wintypes|com|jtc|registry|reslib|eventlog|stackwalk|version)|vardex(/.*)?")
set(HARNIX_THREAD_SANITIZED_FOLDERS "^(${HARNIX_VARDEX_FOLDERS})$")
set(HARNIX_QT_FREE_FOLDERS "^(harnix/magasin|${HARNIX_VARDEX_FOLDERS})$")

function(harnix_collect_targets dir out_targets out_dirs)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(dirs ${dir})
  foreach(sub IN LISTS subdirs)
    harnix_collect_targets(${sub} sub_targets sub_dirs)
    list(APPEND targets ${sub_targets})
    list(APPEND dirs ${sub_dirs})
  endforeach()
  set(${out_targets} ${targets} PARENT_SCOPE)
  set(${out_dirs} ${dirs} PARENT_SCOPE)
endfunction()

# harnix_write_target_inventory(file): one line a target (name, kind, folder, sources, link
# libraries, roles; tab-separated, lists separated by "|"), written at generation time so that
# the sources and link libraries are those the build uses, generator expressions evaluated.
# The roles: qt_free (by folder), windows and shell (the HARNIX_ROLE property that
# harnix_library sets). Each folder the configure entered is listed too (kind DIRECTORY), and
# each optional one left out (OFF_DIRECTORY), so that the test finds a folder the lists forget.
function(harnix_write_target_inventory file)
  harnix_collect_targets(${CMAKE_SOURCE_DIR} targets dirs)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    set(roles "")
    if(dir MATCHES "${HARNIX_QT_FREE_FOLDERS}")
      list(APPEND roles qt_free)
    endif()
    get_target_property(role ${target} HARNIX_ROLE)
    if(role)
      list(APPEND roles ${role})
    endif()
    string(JOIN "|" roles ${roles})
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
    else()
      set(links "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>")
    endif()
    # A link written inside a generator expression counts as the build evaluates it.
    set(links "$<TARGET_GENEX_EVAL:${target},${links}>")
    set(sources "$<TARGET_PROPERTY:${target},SOURCES>")
    string(APPEND lines "${target}\t${type}\t${dir}\t$<JOIN:${sources},|>\t$<JOIN:${links},|>\t${roles}\n")
  endforeach()
  foreach(dir IN LISTS dirs)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    string(APPEND lines "${dir}\tDIRECTORY\t${dir}\t\t\t\n")
  endforeach()
  foreach(optional tests:HARNIX_BUILD_TESTS bench:HARNIX_BUILD_BENCH fuzz:HARNIX_FUZZ)
    string(REPLACE ":" ";" optional ${optional})
    list(GET optional 0 dir)
    list(GET optional 1 option)
    if(NOT ${option})
      string(APPEND lines "${dir}\tOFF_DIRECTORY\t${dir}\t\t\t\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()
