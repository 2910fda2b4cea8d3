A track formatted with SKEW 16 whose sector 5 has no readable ID: the
sector is listed with BADSECTOR in a later session (SKEW back at 7), and
EXIT measures the track's interleave from the IDs that read and marks it
with that interleave, the sector flagged bad and the other sectors'
data kept.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh printf 'SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n' > RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nSKEW 16\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh seq 1 3000 | head -c 8704 > trk.bin && dd if=trk.bin of=disk.img bs=512 seek=680 count=17 conv=notrunc 2>/dev/null
@sh rivuzaz-disk defect disk.img 10 0 5 no-id
@args --disk0 disk.img
@stdin



1


BADSECTOR 10 0 5
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 10 head 0: interleave 16, bad-block IDs: 5' show.txt && grep -qx '  cylinder 10 head 1 to cylinder 29 head 3: interleave 16' show.txt
@check [ ! -s prep.err ] && dd if=disk.img of=after.bin bs=512 skip=680 count=17 2>/dev/null && cmp -n 2560 trk.bin after.bin && cmp -i 3072 trk.bin after.bin
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SMALL 30x4      
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: 
Bad sector at Cyl 10, Head 0, Sector 5: appended to AST

Cmd: Marking sectors found in AST
@stderr
@status 0
