# tools/package.sh: one Debian package per install component, kv7310tool, kv7310ctl and the
# optional kv7310sim, version from project(), dependencies from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv7310tool)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KV7310 tool developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KV_PACKAGE_COMPONENTS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # <name>_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${KV_COMPONENT_tool})
# The window's SimSun has no Linux font: a CJK font and a narrow Latin face stand in for it.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-wqy-zenhei | fonts-noto-cjk, fonts-liberation")
# Qt's own texts (the message boxes' buttons) in Chinese; the command-line program beside it.
set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS "qt6-translations-l10n")
if(TARGET kv7310ctl)
  string(APPEND CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS ", ${KV_COMPONENT_ctl}")
endif()
set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS ${KV_COMPONENT_sim})
set(description "configuration and test tool for the KV7310 transmitter module
A desktop tool with which an engineer configures and tests the KV7310
temperature/analog transmitter module over a serial line (RS-485), as
Modbus RTU bus master. It reads live values, reads and writes the module's
settings, restarts the module and shows every frame sent and received.")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "${description}
All its texts are in Simplified Chinese.")

set(CPACK_DEBIAN_CTL_PACKAGE_NAME ${KV_COMPONENT_ctl})
set(CPACK_DEBIAN_CTL_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_CTL_DESCRIPTION "command-line tool for the KV7310 transmitter module
kv7310ctl talks to the KV7310 temperature/analog transmitter module over a
serial line as Modbus RTU master, or through a Modbus TCP gateway or serial
server, without a desktop: it reads and logs live
values to CSV, backs up a module's settings to a JSON file, restores and
clones them onto other modules with a read-back of every value, and finds
modules by port, baud rate and station. It needs Qt Core and Qt Network only.
Its messages are in Simplified Chinese.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME ${KV_COMPONENT_sim})
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_SIM_DESCRIPTION "simulated KV7310 module for trying and testing kv7310tool
kv7310sim plays the KV7310 transmitter module as a Modbus RTU station on a
serial device or on a pseudo-terminal pair of its own, with the module's
register map, plausible live values and injectable faults, so that the tool
runs without the hardware.")

include(CPack)
