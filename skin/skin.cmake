# The built-in skin: layouts from skin/layouts and pictures drawn at build time by
# kemo_make_pictures, both compiled into the resources of `target` below ":/skin/".
# Included by src/ui/CMakeLists.txt.
function(kemo_add_skin target)
  set(skin_dir ${PROJECT_SOURCE_DIR}/skin)
  set(picture_dir ${CMAKE_CURRENT_BINARY_DIR}/skin_pictures)
  set(picture_names
    service_logo.png star.png imagelist.checkbox.png checkbox_box.png allmsg_ico.png stop_ico.png
    encrypt_ico.png tree_select.bmp bg0.png logo.png mini_firstrunbanner.png button.png)
  # The small pictures again for screens at 150% and 200% (src/ui/widgets/rich_text.h).
  foreach(name service_logo star imagelist.checkbox checkbox_box allmsg_ico stop_ico
          encrypt_ico logo button)
    list(APPEND picture_names ${name}@2x.png)
  endforeach()
  # The program icon at the sizes of src/ui/program_icon.h.
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND picture_names program_icon_${size}.png)
  endforeach()
  set(pictures "")
  foreach(name IN LISTS picture_names)
    list(APPEND pictures ${picture_dir}/${name})
  endforeach()

  add_executable(kemo_make_pictures ${skin_dir}/make_pictures.cpp)
  target_link_libraries(kemo_make_pictures PRIVATE Qt6::Gui)
  add_custom_command(
    OUTPUT ${pictures}
    # A build tool: under sanitizer builds, reports from inside Qt's painting threads
    # (not instrumented) must not fail the build.
    COMMAND ${CMAKE_COMMAND} -E env TSAN_OPTIONS=report_bugs=0 ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:kemo_make_pictures> ${picture_dir}
    DEPENDS kemo_make_pictures
    COMMENT "Drawing the skin pictures")

  # The skin packages shipped with the program, installed into the skin folder when
  # missing (src/ui/skins/skin_install.h).
  set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/skin_packages)
  set(packages "")
  foreach(number 1 2 3 4)
    list(APPEND packages ${package_dir}/${number}.KemoSkin)
  endforeach()
  add_executable(kemo_make_skins ${skin_dir}/make_skins.cpp)
  target_link_libraries(kemo_make_skins PRIVATE Qt6::Gui PkgConfig::LIBZIP)
  add_custom_command(
    OUTPUT ${packages}
    COMMAND ${CMAKE_COMMAND} -E env TSAN_OPTIONS=report_bugs=0 ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:kemo_make_skins> ${package_dir}
    DEPENDS kemo_make_skins
    COMMENT "Drawing the shipped skin packages")
  qt_add_resources(${target} "skin_packages" PREFIX "/skins" BASE ${package_dir}
                   FILES ${packages})

  # The arrival sound (src/ui/arrival_sound.h), written by a tool as the pictures are.
  set(sound_dir ${CMAKE_CURRENT_BINARY_DIR}/skin_sounds)
  add_executable(kemo_make_sounds ${skin_dir}/make_sounds.cpp)
  add_custom_command(
    OUTPUT ${sound_dir}/notify.wav
    COMMAND $<TARGET_FILE:kemo_make_sounds> ${sound_dir}
    DEPENDS kemo_make_sounds
    COMMENT "Writing the skin sounds")

  file(GLOB layouts CONFIGURE_DEPENDS ${skin_dir}/layouts/*.ui)
  qt_add_resources(${target} "skin_layouts" PREFIX "/skin" BASE ${skin_dir}/layouts FILES ${layouts})
  qt_add_resources(${target} "skin_pictures" PREFIX "/skin" BASE ${picture_dir} FILES ${pictures})
  # The program-wide style sheet (src/ui/framework/program_style.h).
  qt_add_resources(${target} "skin_style" PREFIX "/skin" BASE ${skin_dir} FILES ${skin_dir}/kemo.qss)
  qt_add_resources(${target} "skin_sounds" PREFIX "/skin" BASE ${sound_dir}
                   FILES ${sound_dir}/notify.wav)

  # The installed client reads the skin packages and the sound from share/kemo
  # (src/platform/install_layout.h); the desktop takes the program icon from the icon theme.
  include(GNUInstallDirs)
  install(FILES ${packages} DESTINATION ${CMAKE_INSTALL_DATADIR}/kemo/skins COMPONENT client)
  install(FILES ${sound_dir}/notify.wav DESTINATION ${CMAKE_INSTALL_DATADIR}/kemo/sounds
          COMPONENT client)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${picture_dir}/program_icon_${size}.png RENAME org.kemo.Kemo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT client)
  endforeach()
endfunction()
