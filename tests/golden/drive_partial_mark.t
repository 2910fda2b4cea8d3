The marking's format of a track stops after 6 of its 17 IDs (the write
fault bit shows): the save asks to try again, and YES formats the track
once more with the interleave measured before and writes back the image
it kept, so that every sector of the track but the listed one holds its
data, and the track has its 17 IDs with the listed one flagged bad.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh awk 'BEGIN { for (i = 0; i < 8704; i++) printf "%c", 65 + i % 23 }' > track.bin
@sh dd if=track.bin of=disk.img bs=512 seek=782 conv=notrunc status=none
@sh rivuzaz-disk defect disk.img 11 2 all partial:6
@sh rivuzaz-disk defect disk.img 11 2 4 uncorrectable
@args --disk0 disk.img
@stdin



1


RDCHK 1
EXIT
YES
@check dd if=disk.img bs=512 skip=782 count=4 status=none > got0.bin && head -c 2048 track.bin | cmp -s - got0.bin
@check dd if=disk.img bs=512 skip=787 count=12 status=none > got1.bin && tail -c 6144 track.bin | cmp -s - got1.bin
@check rivuzaz-disk show disk.img | grep -q 'cylinder 11 head 2: interleave 7, bad-block IDs: 4$'
@check rivuzaz-disk show disk.img | grep -qx '  cylinder 11 head 2 all sectors: partial:6'
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11
Bad sector at Cyl 11, Head 2, Sector 4: appended to AST
\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: Marking sectors found in AST
\aCan't mark bad blocks. Try again (YES/NO) [NO]: Marking sectors found in AST
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	004h	00bh	000h	0a2h	051h
\aWrite fault error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	011h	00eh	00bh	000h	0a2h	070h
@status 0
