# Install rules and the CMake package of the device library: the static
# libraries, the public headers (include/zokbase, include/zokanc,
# include/zokhxr5) and zokhxr5Config.cmake, so that an application outside
# the tree finds the library with find_package(zokhxr5) and links
# zokhxr5::zokhxr5. The simulated card (the tool hxr5sim and its driver
# libzokhxr5sim.so) is installed by its own folder's rules; the daemon and the
# tests are not installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zok_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zokhxr5)
get_property(zokhxr5_areas GLOBAL PROPERTY ZOKHXR5_AREA_TARGETS)
set(zok_installed zokbase zokanc ${zokhxr5_areas} zokhxr5)
# The public headers are C++20 (defaulted comparisons, std::endian, ...): the
# requirement travels with every exported target, so that an application
# which sets no standard of its own (g++ 12 defaults to C++17) gets it.
foreach(target IN LISTS zok_installed)
  get_property(type TARGET ${target} PROPERTY TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${target} INTERFACE cxx_std_20)
  else()
    target_compile_features(${target} PUBLIC cxx_std_20)
  endif()
endforeach()
install(TARGETS ${zok_installed} EXPORT zokhxr5Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT zokhxr5Targets NAMESPACE zokhxr5:: DESTINATION ${zok_package_dir})

# Public headers, one folder per module (the areas' folders flattened: their names are unique).
foreach(target IN LISTS zok_installed)
  get_property(dirs TARGET ${target} PROPERTY ZOK_PUBLIC_INCLUDE)
  get_property(subdir TARGET ${target} PROPERTY ZOK_INSTALL_INCLUDE)
  foreach(dir IN LISTS dirs)
    file(GLOB headers ${dir}/*.h)
    install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subdir})
  endforeach()
endforeach()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zokhxr5Config.cmake.in
  ${CMAKE_BINARY_DIR}/package/zokhxr5Config.cmake INSTALL_DESTINATION ${zok_package_dir}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/zokhxr5ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/zokhxr5Config.cmake ${CMAKE_BINARY_DIR}/package/zokhxr5ConfigVersion.cmake
        DESTINATION ${zok_package_dir})
