# Where the programs and their manual pages go (FHS places under the install prefix), so that a
# new program needs one line: kv_install_program(<target> COMPONENT <package component>).
include(GNUInstallDirs)

# The components and the Debian packages they become (packaging/CPack.cmake).
set(KV_COMPONENT_tool kv7310tool)
set(KV_COMPONENT_ctl kv7310ctl)
set(KV_COMPONENT_sim kv7310sim)

# Installs <target> into bin/ and packaging/man/<target>.1 (a man(7) page; @PROJECT_VERSION@
# and @KV_RELEASE_DATE@ are filled in), compressed, into share/man/man1/; its Chinese page
# packaging/man/zh_CN/<target>.1, if any, into share/man/zh_CN/man1/.
function(kv_install_program target)
  cmake_parse_arguments(P "" "COMPONENT" "" ${ARGN})
  if(NOT DEFINED KV_COMPONENT_${P_COMPONENT})
    message(FATAL_ERROR "kv_install_program(${target}): unknown component '${P_COMPONENT}'")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${P_COMPONENT})

  set(page ${PROJECT_SOURCE_DIR}/packaging/man/${target}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "kv_install_program(${target}): no manual page ${page}")
  endif()
  set(out ${CMAKE_BINARY_DIR}/man/${target}.1)
  configure_file(${page} ${out} @ONLY)
  # -n: no name or time stamp in the archive, so that the same page gives the same file.
  add_custom_command(OUTPUT ${out}.gz COMMAND gzip -9nc ${out} > ${out}.gz DEPENDS ${out} VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${out}.gz)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${P_COMPONENT})

  # The same page in Chinese where there is one (packaging/man/zh_CN/), into share/man/zh_CN/man1/.
  set(zhpage ${PROJECT_SOURCE_DIR}/packaging/man/zh_CN/${target}.1)
  if(EXISTS ${zhpage})
    set(zhout ${CMAKE_BINARY_DIR}/man/zh_CN/${target}.1)
    configure_file(${zhpage} ${zhout} @ONLY)
    add_custom_command(OUTPUT ${zhout}.gz COMMAND gzip -9nc ${zhout} > ${zhout}.gz DEPENDS ${zhout} VERBATIM)
    add_custom_target(${target}_man_zh_CN ALL DEPENDS ${zhout}.gz)
    install(FILES ${zhout}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1 COMPONENT ${P_COMPONENT})
  endif()
endfunction()
