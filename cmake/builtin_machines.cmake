# The built-in machines of hdvx-sim: every NN-name.json under DIR becomes the
# machine "name", listed in the order of NN, compiled into TARGET as a raw
# string, so a new machine is a new file. The command line names the files,
# so adding or removing one reruns it.
function(hdvx_builtin_machines target dir)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.json)
  set(script ${CMAKE_SOURCE_DIR}/cmake/embed_machines.cmake)
  set(output ${CMAKE_BINARY_DIR}/generated/${dir}/builtin_machine_files.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -P ${script} ${files}
    DEPENDS ${files} ${script}
    COMMENT "Embedding the built-in machines of ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
