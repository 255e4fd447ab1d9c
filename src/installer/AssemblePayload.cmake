# Assembles the installer's payload from a build (cmake -P):
#   APP            the built program "Ostrel 91"
#   VST3           the built bundle "Ostrel 91.vst3" (its folder, ".." allowed)
#   DESKTOP_ENTRY  resources/ostrel91.desktop
#   DOCUMENT_TYPES resources/mime/ostrel91.xml
#   ICON           resources/icons/ostrel91.svg
#   VERSION        the version both bundles report
#   OUT            the payload folder, replaced whole
foreach(variable APP VST3 DESKTOP_ENTRY DOCUMENT_TYPES ICON VERSION OUT)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "AssemblePayload: ${variable} is not set")
    endif()
endforeach()

get_filename_component(VST3 "${VST3}" ABSOLUTE)
file(REMOVE_RECURSE "${OUT}")

set(app "${OUT}/ostrel91")
file(MAKE_DIRECTORY "${app}/Contents/Linux" "${app}/Contents/Resources")
file(COPY "${APP}" DESTINATION "${app}/Contents/Linux" FILE_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${DESKTOP_ENTRY}" "${DOCUMENT_TYPES}" "${ICON}" DESTINATION "${app}/Contents/Resources")
file(WRITE "${app}/Contents/Info.json" "{\"version\": \"${VERSION}\"}\n")

set(vst3 "${OUT}/Ostrel 91.vst3")
file(COPY "${VST3}/" DESTINATION "${vst3}")
file(WRITE "${vst3}/Contents/Info.json" "{\"version\": \"${VERSION}\"}\n")

# The application carries the plug-in build too, for its own Install Plug-in….
file(COPY "${vst3}" DESTINATION "${app}/Contents/Resources/PlugIns/VST3")
