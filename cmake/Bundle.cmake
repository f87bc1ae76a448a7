# vek_add_bundle(<target> NAME <BundleName> RESOURCES <folder>)
#
# Makes the MODULE library <target> a plug-in bundle:
#   ${CMAKE_BINARY_DIR}/bundles/<BundleName>.plugin/
#     Contents/Info.plist, Contents/PrinterList.plist   (copied from <folder>)
#     Contents/Resources/...                            (copied from <folder>/Resources)
#     Contents/Linux/<BundleName>.so                    (the target)
# <folder> mirrors Contents/: whatever it holds is copied there whenever it
# changes. Its Info.plist names "<BundleName>" as "CFBundleExecutable".
# The target is built with hidden visibility and keeps the symbols of the
# static libraries it links to itself: only what the code marks for export
# (the factory) is visible. The bundle's folder is in the target's property
# VEK_BUNDLE_DIR.
function(vek_add_bundle target)
  cmake_parse_arguments(ARG "" "NAME;RESOURCES" "" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_RESOURCES)
    message(FATAL_ERROR "vek_add_bundle(${target}): NAME and RESOURCES are required")
  endif()
  set(bundle ${CMAKE_BINARY_DIR}/bundles/${ARG_NAME}.plugin)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VEK_BUNDLE_DIR ${bundle})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # clang links a sanitizer's runtime into the executable only, so a bundle
  # of a sanitized clang build leaves the runtime's symbols to the host.
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VEK_SANITIZE OR VEK_TSAN)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()

  vek_add_bundle_resources(${target}_resources NAME ${ARG_NAME} RESOURCES ${ARG_RESOURCES})
  add_dependencies(${target} ${target}_resources)
endfunction()

# vek_add_bundle_resources(<target> NAME <BundleName> RESOURCES <folder>)
#
# The custom target <target> copies <folder> into
# ${CMAKE_BINARY_DIR}/bundles/<BundleName>.plugin/Contents whenever it
# changes. vek_add_bundle uses it; on its own it makes a bundle of
# resources without executable, which is enough to look strings up.
function(vek_add_bundle_resources target)
  cmake_parse_arguments(ARG "" "NAME;RESOURCES" "" ${ARGN})
  set(bundle ${CMAKE_BINARY_DIR}/bundles/${ARG_NAME}.plugin)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_RESOURCES}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_RESOURCES} ${bundle}/Contents
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "Copying the resources of ${ARG_NAME}.plugin")
  add_custom_target(${target} DEPENDS ${stamp})
endfunction()
