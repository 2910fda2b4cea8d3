# Run by the install step: fills the installed paths, the version and the
# maintainer into text files (the words between @ signs, and in the
# manual pages the values written there for a /usr install) and installs
# them compressed, as Debian keeps manual pages and changelogs. Set by the caller: rz_files, rz_dest (the
# folder they go to), rz_version, rz_maintainer, rz_work, rz_sample_dir
# and rz_docdir (folders relative to the prefix, or absolute).
foreach(dir dest sample_dir docdir)
  if(IS_ABSOLUTE "${rz_${dir}}")
    set(full_${dir} "${rz_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${rz_${dir}}")
  endif()
endforeach()
# One work folder per destination, so that installs to several prefixes
# at once do not share files.
string(MD5 dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(work "${rz_work}/${dest}")
file(MAKE_DIRECTORY "${work}")
foreach(src ${rz_files})
  get_filename_component(name "${src}" NAME)
  file(READ "${src}" text)
  # The manual pages read as they are in the source (man -l man/rivuzaz.1):
  # they give the paths of an install under /usr and a version, which
  # become the words below, to be filled as in the changelog.
  string(REGEX REPLACE "(\n\\.TH [^\n]*\"rivuzaz )[^\"]*\"" "\\1@VERSION@\"" text "${text}")
  string(REPLACE "/usr/share/rivuzaz/RIVUZAZ.CNF" "@SAMPLE@" text "${text}")
  string(REPLACE "/usr/share/doc/rivuzaz" "@DOCDIR@" text "${text}")
  string(REPLACE "@VERSION@" "${rz_version}" text "${text}")
  string(REPLACE "@MAINTAINER@" "${rz_maintainer}" text "${text}")
  string(REPLACE "@SAMPLE@" "${full_sample_dir}/RIVUZAZ.CNF" text "${text}")
  string(REPLACE "@DOCDIR@" "${full_docdir}" text "${text}")
  file(WRITE "${work}/${name}" "${text}")
  # -n leaves out the name and time, so the same text gives the same file.
  execute_process(COMMAND gzip -9nf "${work}/${name}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${work}/${name} failed")
  endif()
  file(INSTALL DESTINATION "${full_dest}" TYPE FILE FILES "${work}/${name}.gz")
endforeach()
