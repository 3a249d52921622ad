# Run by cpack while it stages the Debian package (CPACK_INSTALL_SCRIPTS),
# never by cmake --install: what only the package holds.
#
# Debian's lintian overrides, notes about the binary that are known and
# wanted. lintian reads them from this place whatever the package's prefix;
# file(INSTALL) puts it under the staging folder (DESTDIR).
file(INSTALL "${CPACK_FLPROTOCOL_LINTIAN_OVERRIDES}"
     DESTINATION /usr/share/lintian/overrides
     RENAME flprotocol
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
