# zq_add_module(<deliverable> <sources>...): one plug-in library that exports
# exactly getModuleProperties and makeModule, at modules/<deliverable>.<so|dll>.
set(ZQ_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(ZQ_MODULES_DEBUG_DIR ${CMAKE_BINARY_DIR}/modules-debug)
if(WIN32 AND NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "objcopy for the Windows target not found: the modules are shipped stripped")
endif()

function(zq_add_module name)
  add_library(${name} SHARED ${ARGN} ${ZQ_ROOT}/common/module_exports.cpp)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  target_compile_options(${name} PRIVATE -fno-exceptions)
  target_link_libraries(${name} PRIVATE zq_common zq_kit zq_platform)
  if(WIN32)
    target_sources(${name} PRIVATE ${ZQ_ROOT}/platform/win32/dll_main.cpp)
    # The DLL users install, and the tests load, is stripped; its debug
    # information stays in modules-debug/<name>.dll.debug, for reading
    # crash addresses (the DLL's debug link names that file).
    set(debug_file ${ZQ_MODULES_DEBUG_DIR}/${name}.dll.debug)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_MODULES_DEBUG_DIR}
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> ${debug_file}
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${name}>
      VERBATIM)
  else()
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/../lib")
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZQ_MODULES ${name})
endfunction()
