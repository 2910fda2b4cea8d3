The type chosen for unit 0 (40 cylinders, 4 heads) is not the disk's
(30 cylinders, 2 heads): one line on standard error names both, shown
after set-up's last clear screen, and the dialogue goes on.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 2
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



2


EXIT
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: \
@stderr
rivuzaz: disk.img has 30 cylinders and 2 heads; type "TWO UNIT 40x4" has 40 and 4
@status 0
