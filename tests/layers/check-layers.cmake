# Builds the layer probes (tests/CMakeLists.txt): the permitted one must compile, every wrong-layer one
# must fail because the header it names is not found, not for some other reason.
# -DBUILD_DIR=... -DOK=target -DBAD="target=header;target=header"
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${OK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the permitted include does not compile:\n${out}")
endif()
foreach(pair ${BAD})
  string(REPLACE "=" ";" parts ${pair})
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target}: the wrong-layer include of ${header} compiled")
  endif()
  string(FIND "${out}" "${header}: No such file" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${target}: failed, but not for the missing ${header}:\n${out}")
  endif()
  message(STATUS "${target}: ${header} refused")
endforeach()
