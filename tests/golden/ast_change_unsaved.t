A sector listed in front of saved entries, then CHANGE to the second
cartridge and EXIT: the new entry was never saved, so nothing of the first
cartridge is written; its record and the data in its alternates are
exactly as they were. The second cartridge was never prepared: its table
is not valid and EXIT writes nothing to it either.
@sh rivuzaz-disk create a.img --cylinders 40 --heads 4 --removable
@sh rivuzaz-disk create b.img --cylinders 40 --heads 4 --removable
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nBADSECTOR 20 1 3\nEXIT\n' | rivuzaz --disk0 a.img > prep.out 2> prep.err
@sh printf 'ALT1DATA%.0s' $(seq 64) | dd of=a.img bs=512 seek=1 conv=notrunc status=none
@sh cp a.img a.before && cp a.img.trk a.trk.before && cp b.img b.before
@args --disk0 a.img,b.img
@stdin



2


BADSECTOR 5 0 2
CHANGE

EXIT
@check cmp a.img a.before && cmp a.img.trk a.trk.before && cmp b.img b.before
@check rivuzaz-disk show a.img | grep -qx '    1: cylinder 20 head 1 sector 3, alternate block 1'
@check test ! -e a.img.keep && test ! -e b.img.keep
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Bad sector at Cyl 5, Head 0, Sector 2: appended to AST

Cmd: Install new cartridge, hit ENTER when done: 
Cmd: \
@stderr
@status 0
