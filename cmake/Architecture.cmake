# The layering that the architecture test checks (tests/architecture/check_architecture.py),
# and the inventory of the project's targets that it reads beside what the build compiled and
# linked.

# The libraries that Vardex uses stand without Qt, and so does the store's logic: known by
# their folders, each with its subfolders, so that a new folder under them is covered at once.
# The ThreadSanitizer build holds the first set only.
set(HARNIX_VARDEX_FOLDERS
    "platform/(wintypes|com|jtc|registry|reslib|eventlog|stackwalk|version)|vardex(/.*)?")
set(HARNIX_THREAD_SANITIZED_FOLDERS "^(${HARNIX_VARDEX_FOLDERS})$")
set(HARNIX_QT_FREE_FOLDERS "^(harnix/magasin|${HARNIX_VARDEX_FOLDERS})(/.*)?$")
# The folders of harnix/ below the windows; the main window's folder assembles the windows; every
# other folder of harnix/ holds a subsystem's windows, a new subsystem's as well.
set(HARNIX_BELOW_WINDOWS magasin database commun pictures)
set(HARNIX_SHELL_FOLDER shell)
# What the libraries below the windows may link of the project (folders, each with its
# subfolders; a library may always link its own folder's): "folder=pattern of folders".
set(HARNIX_LINK_RULES
    "harnix/magasin=platform/(ado|vb|barcode)"
    "harnix/database=platform/(ado|vb)|harnix/magasin"
    "harnix/commun=platform/(forms|ado|dmo|vb|win)"
    "harnix/pictures=platform/(forms|vb|win)")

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

# harnix_folder_roles(folder out_roles out_may_link): the roles of the targets of a folder of the
# tree (qt_free, windows, shell) and, below the windows, the pattern of folders they may link.
function(harnix_folder_roles folder out_roles out_may_link)
  set(roles "")
  set(may_link "")
  if(folder MATCHES "${HARNIX_QT_FREE_FOLDERS}")
    list(APPEND roles qt_free)
  endif()
  if(folder MATCHES "^harnix/([^/]+)")
    set(sub ${CMAKE_MATCH_1})
    if(sub STREQUAL HARNIX_SHELL_FOLDER)
      list(APPEND roles shell)
    elseif(NOT sub IN_LIST HARNIX_BELOW_WINDOWS)
      list(APPEND roles windows)
    endif()
    foreach(rule IN LISTS HARNIX_LINK_RULES)
      if(rule MATCHES "^harnix/${sub}=(.*)$")
        set(may_link "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${out_roles} ${roles} PARENT_SCOPE)
  set(${out_may_link} ${may_link} PARENT_SCOPE)
endfunction()

# The link items a target names, as written: its links and those it passes on.
function(harnix_named_links target out)
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  set(links "")
  foreach(property IN LISTS properties)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND links ${value})
    endif()
  endforeach()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# harnix_write_target_inventory(file): one line a target (name, kind, folder, sources, links,
# roles, the folders it may link, link options, file; tab-separated, lists separated by "|"),
# written at generation time so that the sources, links and files are those the build uses,
# generator expressions evaluated. A target's links are those it links and those it passes on
# to what links it. Roles come from folders (harnix_folder_roles). The imported and alias
# targets that the project's targets link are listed too (kind IMPORTED: what they link and
# their file), so that Qt or SQLite under another target's name is seen as its file. Each folder
# the configure entered is listed (kind DIRECTORY), and each optional one left out
# (OFF_DIRECTORY), so that the test finds a folder the lists forget.
function(harnix_write_target_inventory file)
  harnix_collect_targets(${CMAKE_SOURCE_DIR} targets dirs)
  set(lines "")
  set(external "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    harnix_folder_roles("${dir}" roles may_link)
    string(JOIN "|" roles ${roles})
    harnix_named_links(${target} named)
    list(APPEND external ${named})
    set(links "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
    set(options "$<TARGET_PROPERTY:${target},INTERFACE_LINK_OPTIONS>")
    set(built "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set(links "${links};$<TARGET_PROPERTY:${target},LINK_LIBRARIES>")
      set(options "${options};$<TARGET_PROPERTY:${target},LINK_OPTIONS>")
      if(NOT type STREQUAL "OBJECT_LIBRARY")
        set(built "$<TARGET_FILE:${target}>")
      endif()
    endif()
    # A link written inside a generator expression counts as the build evaluates it; the links
    # a static library passes on for linking only count as its own.
    set(links "$<TARGET_GENEX_EVAL:${target},${links}>")
    set(options "$<TARGET_GENEX_EVAL:${target},${options}>")
    set(sources "$<TARGET_PROPERTY:${target},SOURCES>")
    string(APPEND lines "${target}\t${type}\t${dir}\t$<JOIN:${sources},|>\t$<JOIN:${links},|>\t"
      "${roles}\t${may_link}\t$<JOIN:${options},|>\t${built}\n")
  endforeach()
  # The imported and alias targets, and those they link in turn.
  set(listed "")
  while(external)
    list(POP_FRONT external name)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" name "${name}")
    if(name IN_LIST listed OR name IN_LIST targets OR NOT TARGET "${name}")
      continue()
    endif()
    list(APPEND listed ${name})
    get_target_property(aliased ${name} ALIASED_TARGET)
    if(aliased)
      list(APPEND external ${aliased})
      string(APPEND lines "${name}\tIMPORTED\t\t\t${aliased}\t\t\t\t\n")
      continue()
    endif()
    harnix_named_links(${name} named)
    list(APPEND external ${named})
    get_target_property(type ${name} TYPE)
    set(built "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set(built "$<TARGET_FILE:${name}>")
    endif()
    set(links "$<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},INTERFACE_LINK_LIBRARIES>>")
    set(options "$<TARGET_PROPERTY:${name},INTERFACE_LINK_OPTIONS>")
    string(APPEND lines "${name}\tIMPORTED\t\t\t$<JOIN:${links},|>\t\t\t$<JOIN:${options},|>\t"
      "${built}\n")
  endwhile()
  foreach(dir IN LISTS dirs)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    string(APPEND lines "${dir}\tDIRECTORY\t${dir}\t\t\t\t\t\t\n")
  endforeach()
  foreach(optional tests:HARNIX_BUILD_TESTS bench:HARNIX_BUILD_BENCH fuzz:HARNIX_FUZZ)
    string(REPLACE ":" ";" optional ${optional})
    list(GET optional 0 dir)
    list(GET optional 1 option)
    if(NOT ${option})
      string(APPEND lines "${dir}\tOFF_DIRECTORY\t${dir}\t\t\t\t\t\t\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# The targets that find_package imports are seen by every folder, so that the inventory, written
# at the top, finds what each one links and its file.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
