# python3-namari: the Python package namari and namari.dask, for the one
# python3 version the extension was built for.  Included by debian.cmake
# when the build has -DNAMARI_PYTHON=ON.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-namari)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${NAMARI_PYTHON_DEPENDS}")
# namari.dask needs distributed; the module alone does not.
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-distributed)
# The Python files are compiled when installed and the compiled files
# removed with the package, as Debian's Python packages do.
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/python3-namari/postinst
  ${CMAKE_CURRENT_LIST_DIR}/python3-namari/prerm)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "rewrite Japanese text into a northern dialect - Python module
The Python module namari rewrites Japanese text in Shift_JIS or UTF-8 into a
northern Japanese dialect, exactly as the programs namari and namari-sjis
do, a line or a whole text at a time and without a process for each call.
.
namari.dask converts files on a Dask cluster, a large file split at line
ends into blocks converted on different workers.")
